#include "core/DataHandler.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <initializer_list>
#include <stdexcept>

#include "core/SaveFileFormat.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/Log.h"
#include "engine/scene/Engine.h"

namespace game {

namespace {

template <class V>
SerializableDictionary<DataType, V> readSaveFile(const std::string& path) {
    auto text = eng::DataDirectory::readAllText(path);
    if (!text)
        throw DeserializationError("the file is missing or cannot be opened");
    return SaveFileFormat::read<V>(*text);
}

// A set this game wrote holds every key of its type's map; one without is not ours to trust.
template <class V>
void requireKeys(const SerializableDictionary<DataType, V>& map, std::initializer_list<DataType> keys) {
    for (DataType key : keys)
        if (!map.contains(key))
            throw DeserializationError(std::string("the key ") + dataTypeName(key) + " is missing");
}

template <class V>
bool writeSaveFile(SerializableDictionary<DataType, V>& map, const std::string& path) {
    if (eng::DataDirectory::writeAllText(path, SaveFileFormat::write(map)))
        return true;
    eng::Log::error("Could not write the save file " + path);
    return false;
}

std::string utcTimestamp() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
    return text;
}

}  // namespace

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
    for (int key = 0; key < kDataTypeCount; ++key)
        callbacks_[static_cast<DataType>(key)] = {};
    if (resetData || !LoadData())
        SetInitialData();
}

void DataHandler::start() {
    startRoutine(LateStart());
}

void DataHandler::buildPaths() {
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

int DataHandler::GetInt(DataType key) const {
    return dataInt_.at(key);
}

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

void DataHandler::on(DataType key, DataCallback callback) {
    callbacks_.at(key).push_back(std::move(callback));
}

void DataHandler::emit(DataType key, const std::any& payload) {
    // A copy, so that a listener may register or remove listeners of its own key.
    std::vector<DataCallback> listeners = callbacks_.at(key);
    for (const DataCallback& callback : listeners)
        callback(payload);
}

void DataHandler::off(DataType key, const DataCallback& action) {
    auto& list = callbacks_.at(key);
    auto found = std::find(list.begin(), list.end(), action);
    if (found == list.end())
        throw std::invalid_argument(std::string("DataHandler::off: no such callback for the key ") +
                                    dataTypeName(key));
    list.erase(found);
}

void DataHandler::SaveData() {
    // The int file tells a save set exists, so it goes last: a first save cut short leaves no set at all
    // (the next start begins afresh) rather than a partial one that would be moved aside as corrupt.
    bool saved = writeSaveFile(dataFloat_, floatObjectPath_);
    saved = writeSaveFile(dataString_, stringObjectPath_) && saved;
    saved = writeSaveFile(dataBool_, boolObjectPath_) && saved;
    saved = writeSaveFile(dataVector3_, vector3ObjectPath_) && saved;
    saved = writeSaveFile(dataInt_, intObjectPath_) && saved;
    eng::DataDirectory::persist();
    if (saved)
        eng::Log::info("Game data saved!");
}

bool DataHandler::LoadData() {
    if (!eng::DataDirectory::fileExists(intObjectPath_)) {
        eng::Log::error("There is no save data!");
        return false;
    }
    // Everything is read before anything is taken, so a fault half-way leaves the store as it was.
    std::string reading;
    try {
        reading = intObjectPath_;
        auto ints = readSaveFile<int>(reading);
        requireKeys(ints,
                    {DataType::Level, DataType::Coins, DataType::UniverseSize, DataType::UniverseLevel});
        reading = floatObjectPath_;
        auto floats = readSaveFile<float>(reading);
        requireKeys(floats, {DataType::UniverseScale});
        reading = stringObjectPath_;
        auto strings = readSaveFile<std::string>(reading);
        reading = boolObjectPath_;
        auto bools = readSaveFile<bool>(reading);
        requireKeys(bools, {DataType::FastBoot});
        reading = vector3ObjectPath_;
        auto vectors = readSaveFile<eng::Vec3>(reading);
        requireKeys(vectors, {DataType::UniverseOffset});

        dataInt_ = std::move(ints);
        dataFloat_ = std::move(floats);
        dataString_ = std::move(strings);
        dataBool_ = std::move(bools);
        dataVector3_ = std::move(vectors);
    } catch (const DeserializationError& fault) {
        eng::Log::error("The save file " + reading + " cannot be read: " + fault.what());
        moveSaveSetAside();
        return false;
    }
    eng::Log::info("Game data loaded! " + std::to_string(GetInt(DataType::Level)));
    return true;
}

// Keeps an unreadable set for whoever wants to rescue it, out of the way of the fresh one. The five
// files share one suffix so they stay recognisable as a set.
void DataHandler::moveSaveSetAside() {
    namespace fs = std::filesystem;
    std::vector<std::string> paths = savePaths();
    std::string base = ".corrupt-" + utcTimestamp();
    std::string suffix = base;
    auto taken = [&](const std::string& candidate) {
        return std::any_of(paths.begin(), paths.end(), [&](const std::string& path) {
            std::error_code ignored;
            return fs::exists(path + candidate, ignored);
        });
    };
    for (int attempt = 2; taken(suffix); ++attempt)
        suffix = base + "-" + std::to_string(attempt);

    for (const std::string& path : paths) {
        if (!eng::DataDirectory::fileExists(path))
            continue;
        std::error_code error;
        fs::rename(path, path + suffix, error);
        if (error)
            eng::Log::error("Could not move the save file " + path + " aside: " + error.message());
    }
    eng::Log::error("The unreadable save data was kept with the suffix " + suffix);
}

void DataHandler::SetInitialData() {
    dataFloat_.set(DataType::UniverseScale, 1.0f);
    dataInt_.set(DataType::UniverseSize, 6);
    dataBool_.set(DataType::FastBoot, true);
    if (!fakeInitialData) {
        dataInt_.set(DataType::Level, 0);
        dataInt_.set(DataType::UniverseLevel, 0);
        dataInt_.set(DataType::Coins, 0);
        dataVector3_.set(DataType::UniverseOffset, eng::Vec3(0.0f, 0.0f, 0.0f));
    } else {
        dataVector3_.set(DataType::UniverseOffset, eng::Vec3(-42.5f, 0.0f, -37.7f));
        dataInt_.set(DataType::Level, 1);
        dataInt_.set(DataType::UniverseLevel, 1);
        dataInt_.set(DataType::Coins, 140);
    }
    SaveData();
}

eng::Routine DataHandler::LateStart() {
    return eng::Routine::endOfFrame([this] { announceStoredValues(); });
}

void DataHandler::announceStoredValues() {
    for (int index = 0; index < kDataTypeCount; ++index) {
        auto key = static_cast<DataType>(index);
        if (dataInt_.contains(key))
            emit(key, dataInt_.at(key));
        else if (dataFloat_.contains(key))
            emit(key, dataFloat_.at(key));
        else if (dataString_.contains(key))
            emit(key, dataString_.at(key));
    }
}

}  // namespace game
