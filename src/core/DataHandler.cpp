/*
 * Holds the game's persistent values in five typed maps, one for each value type, with a save file
 * for each map. On creation the maps are filled from the files or from initial values; after that
 * a setter changes its map, notifies the key's listeners and stages the whole set for writing,
 * while getters read memory alone. At the end of the first frame the stored int, float and string
 * values are announced to listeners. Finished writes are collected in update and once more on
 * quit.
 */
#include "core/DataHandler.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <optional>
#include <stdexcept>

#include "core/SaveFileFormat.h"
#include "engine/platform/Log.h"
#include "engine/platform/SaveWriter.h"
#include "engine/scene/Engine.h"

namespace game {

namespace {

// What loading one save file found wrong with it.
struct FileFindings {
    std::string path;
    std::vector<std::string> faults;
    // The keys that take their initial values because the file did not give them.
    std::vector<DataType> restarted;
    // The entries taken from the file.
    size_t kept = 0;

    bool spoiled() const { return !faults.empty(); }

    // One fault and one restarted key K give "…cannot be read: <fault>; K starts from its initial
    // value"; several keys are joined by commas and take the plural ending.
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

// Takes what `path` holds into `into`; every key of `initial` the file does not give takes its value from
// there. A set this game wrote holds every initial key in the map of its type.
template <class V>
FileFindings salvageFile(const eng::SaveWriter& writer, const std::string& path,
                         const SerializableDictionary<DataType, V>& initial,
                         SerializableDictionary<DataType, V>& into) {
    FileFindings findings{path};
    // Stays empty when the file is missing or cannot be parsed, so the loop below then restarts
    // every initial key.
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
    // Counted before the initial values are filled in. LoadData takes a total of zero to mean that
    // nothing could be rescued, which would not work if the defaults were counted too.
    findings.kept = salvaged.map.size();
    for (const auto& [key, value] : initial) {
        if (salvaged.map.contains(key))
            continue;
        // A key counts as missing only if the file was parsed and the key is not among the dropped
        // ones. Otherwise an unreadable file would add one more fault for each initial key to the
        // one that already explains them.
        bool named = std::find(salvaged.droppedKeys.begin(), salvaged.droppedKeys.end(), key) !=
                     salvaged.droppedKeys.end();
        if (parsed && !named)
            findings.faults.push_back(std::string("the key ") + dataTypeName(key) + " is missing");
        salvaged.map.set(key, value);
        findings.restarted.push_back(key);
    }
    // Entries of the file that have no initial value are kept as well; strings depend on this,
    // since their initial map is empty.
    into = std::move(salvaged.map);
    return findings;
}

// UTC time as 15 characters without colons or spaces, so that it can be part of a file name.
std::string utcTimestamp() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
    return text;
}

}  // namespace

// Weak, so this pointer does not keep the component alive; Instance() gives null before creation
// and after destruction.
std::weak_ptr<DataHandler> DataHandler::instance_;

std::shared_ptr<DataHandler> DataHandler::Instance() {
    return instance_.lock();
}

void DataHandler::describe(eng::Fields& f) {
    f.field("resetData", resetData);
    f.field("fakeInitialData", fakeInitialData);
}

void DataHandler::created() {
    instance_ = std::static_pointer_cast<DataHandler>(shared_from_this());
    buildPaths();
    callbacks_.clear();
    // Each key gets an empty list before anything can emit, because on, off and emit look the key
    // up with at() and do not add it.
    for (int key = 0; key < kDataTypeCount; ++key)
        callbacks_[static_cast<DataType>(key)] = {};
    // With resetData the load is skipped altogether: the old files are neither read nor copied
    // aside, and the initial values are staged over them. A failed load ends in the same initial
    // values.
    if (resetData || !LoadData())
        SetInitialData();
}

void DataHandler::start() {
    startRoutine(LateStart());
}

void DataHandler::buildPaths() {
    // Names are appended without a separator, so the directory or the file constants have to
    // supply it.
    const std::string& directory = engine().dataDirectory().path();
    intObjectPath_ = directory + kIntFile;
    floatObjectPath_ = directory + kFloatFile;
    stringObjectPath_ = directory + kStringFile;
    boolObjectPath_ = directory + kBoolFile;
    vector3ObjectPath_ = directory + kVector3File;
}

std::vector<std::string> DataHandler::savePaths() const {
    return {intObjectPath_, floatObjectPath_, stringObjectPath_, boolObjectPath_, vector3ObjectPath_};
}

void DataHandler::SetData(DataType key, int value) {
    // The map changes before the listeners run, so a listener that calls a getter sees the new
    // value. Saving comes last, so the staged set also holds what listeners changed meanwhile.
    // Setting an equal value still notifies and stages.
    dataInt_.set(key, value);
    emit(key, value);
    SaveData();
}

void DataHandler::SetData(DataType key, float value) {
    dataFloat_.set(key, value);
    emit(key, value);
    SaveData();
}

void DataHandler::SetData(DataType key, const std::string& value) {
    dataString_.set(key, value);
    emit(key, value);
    SaveData();
}

// Without this overload a string literal would pick the bool one, because pointer to bool is a
// built-in conversion and beats the conversion to std::string.
void DataHandler::SetData(DataType key, const char* value) {
    SetData(key, std::string(value));
}

void DataHandler::SetData(DataType key, bool value) {
    dataBool_.set(key, value);
    emit(key, value);
    SaveData();
}

void DataHandler::SetData(DataType key, const eng::Vec3& value) {
    dataVector3_.set(key, value);
    emit(key, value);
    SaveData();
}

// The key must be present in the map of the type asked for; the getters do not look in the other
// maps or fall back to a default.
int DataHandler::GetInt(DataType key) const {
    return dataInt_.at(key);
}

// No string has an initial value, so a string key has to be set or loaded before it is read.
std::string DataHandler::GetString(DataType key) const {
    return dataString_.at(key);
}

float DataHandler::GetFloat(DataType key) const {
    return dataFloat_.at(key);
}

bool DataHandler::GetBool(DataType key) const {
    return dataBool_.at(key);
}

eng::Vec3 DataHandler::GetVector3(DataType key) const {
    return dataVector3_.at(key);
}

// Registering does not call back with the current value. A listener added before the end of the
// first frame gets it from announceStoredValues if it is an int, float or string; later ones must
// use a getter.
void DataHandler::on(DataType key, DataCallback callback) {
    callbacks_.at(key).push_back(std::move(callback));
}

void DataHandler::emit(DataType key, const std::any& payload) {
    // A copy, so that a listener may register or remove listeners of its own key.
    std::vector<DataCallback> listeners = callbacks_.at(key);
    // A listener removed during this round is still called from the copy, and one added now waits
    // for the next emit.
    for (const DataCallback& callback : listeners)
        callback(payload);
}

void DataHandler::off(DataType key, const DataCallback& action) {
    // Removes the first match only, so a callback registered twice needs two calls.
    auto& list = callbacks_.at(key);
    auto found = std::find(list.begin(), list.end(), action);
    if (found == list.end())
        throw std::invalid_argument(std::string("DataHandler::off: no such callback for the key ") +
                                    dataTypeName(key));
    list.erase(found);
}

void DataHandler::SaveData() {
    // The int file tells a save set exists, so it goes last: a first save cut short leaves no set at all
    // (the next start begins afresh) rather than a partial one.
    eng::SaveSet set;
    // All five files are written for any change. Their text is built here, so the set shows the
    // maps as they are at this moment.
    set.files = {
        {floatObjectPath_, SaveFileFormat::write(dataFloat_)},
        {stringObjectPath_, SaveFileFormat::write(dataString_)},
        {boolObjectPath_, SaveFileFormat::write(dataBool_)},
        {vector3ObjectPath_, SaveFileFormat::write(dataVector3_)},
        {intObjectPath_, SaveFileFormat::write(dataInt_)},
    };
    engine().saveWriter().stage(std::move(set));
}

void DataHandler::update() {
    reportFinishedWrites();
}

void DataHandler::quit() {
    // Flushing comes first so that the last writes have reports to collect; no later update would
    // pick them up.
    engine().saveWriter().flush();
    reportFinishedWrites();
}

void DataHandler::reportFinishedWrites() {
    for (const eng::SaveReport& report : engine().saveWriter().takeReports()) {
        for (const std::string& file : report.failedFiles)
            eng::Log::error("Could not write the save file " + file);
        if (report.ok())
            eng::Log::info("Game data saved!");
    }
}

bool DataHandler::LoadData() {
    const eng::SaveWriter& writer = engine().saveWriter();
    // The int file alone decides, as it is the last one written. If another file is missing, that
    // is a fault to repair and not a fresh start.
    if (!writer.exists(intObjectPath_)) {
        eng::Log::error("There is no save data!");
        return false;
    }
    SerializableDictionary<DataType, int> initialInts;
    SerializableDictionary<DataType, float> initialFloats;
    SerializableDictionary<DataType, std::string> noStrings;
    SerializableDictionary<DataType, bool> initialBools;
    SerializableDictionary<DataType, eng::Vec3> initialVectors;
    fillInitialValues(initialInts, initialFloats, initialBools, initialVectors);
    // Braced initialisers run in order, so each map is filled before the loop reads the findings.
    const FileFindings findings[] = {
        salvageFile(writer, intObjectPath_, initialInts, dataInt_),
        salvageFile(writer, floatObjectPath_, initialFloats, dataFloat_),
        salvageFile(writer, stringObjectPath_, noStrings, dataString_),
        salvageFile(writer, boolObjectPath_, initialBools, dataBool_),
        salvageFile(writer, vector3ObjectPath_, initialVectors, dataVector3_),
    };

    size_t kept = 0;
    bool spoiled = false;
    for (const FileFindings& file : findings) {
        kept += file.kept;
        if (file.spoiled()) {
            spoiled = true;
            eng::Log::error(file.line());
        }
    }
    if (spoiled) {
        // Must come before both ways out: the repair below and the initial values that created()
        // saves after a false return would each replace the spoiled files.
        std::string suffix = keepSpoiledSetAside();
        // If only the int file is unreadable in a set that holds just the initial keys, one float,
        // one bool and one vector remain. Kept is then 3, so the load succeeds and only the ints
        // restart.
        if (kept == 0) {
            eng::Log::error("The unreadable save data was kept with the suffix " + suffix);
            return false;
        }
        eng::Log::error(
            "The rest of the save data was kept; the set as it was found was copied with the suffix " +
            suffix);
        // Written back at once, so the next start finds a whole set again.
        SaveData();
    }
    eng::Log::info("Game data loaded! " + std::to_string(GetInt(DataType::Level)));
    return true;
}

// Keeps a spoiled set for whoever wants to rescue it, beside the one the game goes on with. The copies
// share one suffix so they stay recognisable as a set, and they go to the save writer ahead of the
// repaired files, so a crash cannot leave the repair without them.
std::string DataHandler::keepSpoiledSetAside() {
    eng::SaveWriter& writer = engine().saveWriter();
    std::vector<std::string> paths = savePaths();
    std::string base = ".corrupt-" + utcTimestamp();
    std::string suffix = base;
    // A suffix is taken if even one of the five paths already has a copy under it, which keeps two
    // sets from mixing. A clash within the same second moves on to "-2", then "-3".
    auto taken = [&](const std::string& candidate) {
        return std::any_of(paths.begin(), paths.end(),
                           [&](const std::string& path) { return writer.exists(path + candidate); });
    };
    for (int attempt = 2; taken(suffix); ++attempt)
        suffix = base + "-" + std::to_string(attempt);

    eng::SaveSet copies;
    for (const std::string& path : paths)
        if (std::optional<std::string> text = writer.read(path))
            copies.files.push_back({path + suffix, *text});
    writer.stage(std::move(copies));
    return suffix;
}

void DataHandler::SetInitialData() {
    fillInitialValues(dataInt_, dataFloat_, dataBool_, dataVector3_);
    SaveData();
}

// The order fixes the order of the entries in the save files.
void DataHandler::fillInitialValues(SerializableDictionary<DataType, int>& ints,
                                    SerializableDictionary<DataType, float>& floats,
                                    SerializableDictionary<DataType, bool>& bools,
                                    SerializableDictionary<DataType, eng::Vec3>& vectors) const {
    // Both branches below must set the same keys, since salvageFile reports any key listed here as
    // missing when a file lacks it.
    floats.set(DataType::UniverseScale, 1.0f);
    ints.set(DataType::UniverseSize, 6);
    bools.set(DataType::FastBoot, true);
    if (!fakeInitialData) {
        ints.set(DataType::Level, 0);
        ints.set(DataType::UniverseLevel, 0);
        ints.set(DataType::Coins, 0);
        vectors.set(DataType::UniverseOffset, eng::Vec3(0.0f, 0.0f, 0.0f));
    } else {
        // The offset has to be minus the local position of the icon that UniverseLevel names: icon
        // 1 at (42.5, 0, 37.7) lands on the origin.
        vectors.set(DataType::UniverseOffset, eng::Vec3(-42.5f, 0.0f, -37.7f));
        ints.set(DataType::Level, 1);
        ints.set(DataType::UniverseLevel, 1);
        ints.set(DataType::Coins, 140);
    }
}

eng::Routine DataHandler::LateStart() {
    // Waiting for the end of the frame lets components that start in the same frame register
    // first.
    return eng::Routine::endOfFrame([this] { announceStoredValues(); });
}

void DataHandler::announceStoredValues() {
    for (int index = 0; index < kDataTypeCount; ++index) {
        auto key = static_cast<DataType>(index);
        // The payload has the map's own type, so a listener must cast to exactly that. Bool and
        // vector keys are passed over here; their listeners hear only from SetData.
        if (dataInt_.contains(key))
            emit(key, dataInt_.at(key));
        else if (dataFloat_.contains(key))
            emit(key, dataFloat_.at(key));
        else if (dataString_.contains(key))
            emit(key, dataString_.at(key));
    }
}

}  // namespace game
