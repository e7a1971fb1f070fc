#include "core/SaveSetRepair.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>

#include "core/SaveFileFormat.h"
#include "engine/platform/Log.h"
#include "engine/platform/SaveWriter.h"

namespace game {

namespace {

// The keys that together say where the player stands: the level and the universe map laid out for it.
// UniverseSize is not among them: no game changes it, so its initial value fits any of these.
constexpr DataType kProgressKeys[] = {DataType::Level, DataType::UniverseLevel, DataType::UniverseScale,
                                      DataType::UniverseOffset};

bool isProgressKey(DataType key) {
    return std::find(std::begin(kProgressKeys), std::end(kProgressKeys), key) != std::end(kProgressKeys);
}

// What loading one save file found wrong with it.
struct FileFindings {
    std::string path;
    std::vector<std::string> faults;
    // The keys that take their initial values because the file did not give them.
    std::vector<DataType> restarted;
    // The entries taken from the file.
    size_t kept = 0;

    bool spoiled() const { return !faults.empty(); }

    std::string line() const {
        std::string text = "The save file " + path + " cannot be read: ";
        for (size_t i = 0; i < faults.size(); ++i)
            text += (i > 0 ? "; " : "") + faults[i];
        if (restarted.empty())
            return text;
        text += "; ";
        for (size_t i = 0; i < restarted.size(); ++i)
            text += std::string(i > 0 ? ", " : "") + dataTypeName(restarted[i]);
        return text + (restarted.size() == 1 ? " starts from its initial value"
                                             : " start from their initial values");
    }
};

std::string rangeText(long long low, long long high) {
    return "outside " + std::to_string(low) + " to " + std::to_string(high);
}

// Why a stored value is none a game could have reached, or nullopt when it is fine. Keys stored under a
// type that is not theirs are never read, so anything goes for them.
std::optional<std::string> rangeFault(DataType key, int value) {
    auto outside = [&](long long low, long long high) -> std::optional<std::string> {
        if (value >= low && value <= high)
            return std::nullopt;
        return std::to_string(value) + " is " + rangeText(low, high);
    };
    switch (key) {
        case DataType::Level:
            return outside(0, SaveSetRepair::kMaxLevel);
        case DataType::Coins:
            return outside(0, INT_MAX);
        case DataType::UniverseSize:
            return outside(1, SaveSetRepair::kMaxUniverseSize);
        case DataType::UniverseLevel:
            return outside(0, SaveSetRepair::kMaxUniverseSize - 1);
        default:
            return std::nullopt;
    }
}

std::optional<std::string> rangeFault(DataType key, float value) {
    if (key != DataType::UniverseScale)
        return std::nullopt;
    if (std::isfinite(value) && value > 0.0f)
        return std::nullopt;
    return SaveFileFormat::floatText(value) + " is not a finite number above 0";
}

std::optional<std::string> rangeFault(DataType key, const eng::Vec3& value) {
    if (key != DataType::UniverseOffset)
        return std::nullopt;
    const float limit = SaveSetRepair::kMaxUniverseOffset;
    for (float c : {value.x, value.y, value.z})
        if (!std::isfinite(c) || std::fabs(c) > limit)
            return "a part is not within " + SaveFileFormat::floatText(limit) + " of 0";
    return std::nullopt;
}

std::optional<std::string> rangeFault(DataType, const std::string&) {
    return std::nullopt;
}
std::optional<std::string> rangeFault(DataType, bool) {
    return std::nullopt;
}

// Takes what `path` holds into `into`; every key of `initial` the file does not give, or gives outside
// its range, takes its value from there. A set this game wrote holds every initial key in the map of its
// type.
template <class V>
FileFindings salvageFile(const eng::SaveWriter& writer, const std::string& path,
                         const SerializableDictionary<DataType, V>& initial,
                         SerializableDictionary<DataType, V>& into) {
    FileFindings findings;
    findings.path = path;
    SalvagedFile<V> salvaged;
    bool parsed = false;
    if (std::optional<std::string> text = writer.read(path)) {
        try {
            salvaged = SaveFileFormat::salvage<V>(*text);
            parsed = true;
        } catch (const DeserializationError& fault) {
            findings.faults.push_back(fault.what());
        }
    } else {
        findings.faults.push_back("the file is missing or cannot be opened");
    }
    findings.faults.insert(findings.faults.end(), salvaged.faults.begin(), salvaged.faults.end());
    for (const auto& [key, value] : initial) {
        if (!salvaged.map.contains(key))
            continue;
        if (std::optional<std::string> fault = rangeFault(key, salvaged.map.at(key))) {
            findings.faults.push_back(std::string("the value of ") + dataTypeName(key) + " " + *fault);
            salvaged.map.set(key, value);  // in its place, so the file keeps its order
            findings.restarted.push_back(key);
        }
    }
    findings.kept = salvaged.map.size() - findings.restarted.size();
    for (const auto& [key, value] : initial) {
        if (salvaged.map.contains(key))
            continue;
        bool named = std::find(salvaged.droppedKeys.begin(), salvaged.droppedKeys.end(), key) !=
                     salvaged.droppedKeys.end();
        if (parsed && !named)
            findings.faults.push_back(std::string("the key ") + dataTypeName(key) + " is missing");
        salvaged.map.set(key, value);
        findings.restarted.push_back(key);
    }
    into = std::move(salvaged.map);
    return findings;
}

// Puts `key` back to its initial value if `map` is the map of its type; true when that changed it.
template <class V>
bool restartIn(SerializableDictionary<DataType, V>& map, const SerializableDictionary<DataType, V>& initial,
               DataType key) {
    if (!initial.contains(key) || (map.contains(key) && map.at(key) == initial.at(key)))
        return false;
    map.set(key, initial.at(key));
    return true;
}

bool restart(SaveMaps& maps, const SaveMaps& initial, DataType key) {
    return restartIn(maps.ints, initial.ints, key) || restartIn(maps.floats, initial.floats, key) ||
           restartIn(maps.bools, initial.bools, key) || restartIn(maps.vectors, initial.vectors, key);
}

// A universe level the map's size cannot hold is spoiled as well, though each is in range by itself.
void checkUniverseLevelAgainstSize(FileFindings& ints, SaveMaps& maps, const SaveMaps& initial) {
    auto restarted = [&](DataType key) {
        return std::find(ints.restarted.begin(), ints.restarted.end(), key) != ints.restarted.end();
    };
    if (restarted(DataType::UniverseLevel) || restarted(DataType::UniverseSize))
        return;
    int level = maps.ints.at(DataType::UniverseLevel);
    int size = maps.ints.at(DataType::UniverseSize);
    if (level < size)
        return;
    ints.faults.push_back("the value of UniverseLevel " + std::to_string(level) +
                          " is not below UniverseSize " + std::to_string(size));
    restart(maps, initial, DataType::UniverseLevel);
    ints.restarted.push_back(DataType::UniverseLevel);
    --ints.kept;
}

std::string utcTimestamp() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
    gmtime_r(&now, &parts);
    // Spelt out rather than strftime'd: the browser build's strftime is 7 kB of script for this one call.
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

}  // namespace

SaveSetRepair::SaveSetRepair(const eng::SaveWriter& writer, SavePaths paths, const SaveMaps& initial)
    : writer_(writer), paths_(std::move(paths)), initial_(initial) {}

SaveSetRepair::Result SaveSetRepair::load() const {
    Result result;
    SaveMaps& maps = result.maps;
    FileFindings findings[] = {
        salvageFile(writer_, paths_.ints, initial_.ints, maps.ints),
        salvageFile(writer_, paths_.floats, initial_.floats, maps.floats),
        salvageFile(writer_, paths_.strings, initial_.strings, maps.strings),
        salvageFile(writer_, paths_.bools, initial_.bools, maps.bools),
        salvageFile(writer_, paths_.vectors, initial_.vectors, maps.vectors),
    };
    checkUniverseLevelAgainstSize(findings[0], maps, initial_);

    std::vector<DataType> restartedProgress;
    for (FileFindings& file : findings) {
        result.kept += file.kept;
        for (DataType key : file.restarted)
            if (isProgressKey(key))
                restartedProgress.push_back(key);
        if (file.spoiled()) {
            result.spoiled = true;
            eng::Log::error(file.line());
        }
    }
    if (restartedProgress.empty())
        return result;

    std::string alongside;
    for (DataType key : kProgressKeys) {
        if (std::find(restartedProgress.begin(), restartedProgress.end(), key) != restartedProgress.end())
            continue;
        if (restart(maps, initial_, key))
            alongside += std::string(alongside.empty() ? "" : ", ") + dataTypeName(key);
    }
    if (!alongside.empty())
        eng::Log::error("The level and the universe map belong together, so " + alongside +
                        " start from their initial values as well");
    return result;
}

// The copies share one suffix so they stay recognisable as a set, and they go to the save writer ahead
// of the repaired files, so a crash cannot leave the repair without them.
std::string SaveSetRepair::keepAside(eng::SaveWriter& writer, const SavePaths& paths) {
    std::vector<std::string> all = paths.all();
    std::string base = ".corrupt-" + utcTimestamp();
    std::string suffix = base;
    auto taken = [&](const std::string& candidate) {
        return std::any_of(all.begin(), all.end(),
                           [&](const std::string& path) { return writer.exists(path + candidate); });
    };
    for (int attempt = 2; taken(suffix); ++attempt)
        suffix = base + "-" + std::to_string(attempt);

    eng::SaveSet copies;
    for (const std::string& path : all)
        if (std::optional<std::string> text = writer.read(path))
            copies.files.push_back({path + suffix, *text});
    writer.stage(std::move(copies));
    return suffix;
}

}  // namespace game
