/*
 * Holds the game's values in five typed maps in memory and mirrors them to disk through the
 * engine's save writer. created() prepares the paths and the listener lists before it loads,
 * because loading and saving need the paths and every emission needs a list. From then on each
 * change takes one route: into its map, out to the key's listeners, then the whole set to the
 * writer. The outcome of the writes comes back as reports, which update() collects each frame and
 * quit() collects a last time.
 */
#include "core/DataHandler.h"

#include <algorithm>
#include <stdexcept>

#include "core/SaveFileFormat.h"
#include "core/SaveSetRepair.h"
#include "engine/platform/Log.h"
#include "engine/platform/SaveWriter.h"
#include "engine/scene/Engine.h"

namespace game {

// Weak, so that this static does not keep the store of an unloaded scene alive.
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
    // Each key gets an empty list up front, since on, off and emit look it up with at(), which
    // throws for a key that is not in the map.
    for (int key = 0; key < kDataTypeCount; ++key)
        callbacks_[static_cast<DataType>(key)] = {};
    // With resetData set, LoadData is not even called, so the old files are neither read nor
    // copied aside before the initial values replace them.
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

SavePaths DataHandler::savePaths() const {
    return {intObjectPath_, floatObjectPath_, stringObjectPath_, boolObjectPath_, vector3ObjectPath_};
}

void DataHandler::SetData(DataType key, int value) {
    dataInt_.set(key, value);
    // Listeners run before the save, so whatever they store themselves is part of the set staged
    // below. If one of them throws, the new value stays in memory but this call does not stage it.
    // A listener that sets the same key again makes the listeners after it hear the newer value
    // first and this older one last.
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
    // Walking the copy means that a listener removed during the emission is still called this
    // time, and one added is first called at the next emission.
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
    // (the next start begins afresh) rather than a partial one.
    eng::SaveSet set;
    // The maps are turned into file contents here and now, so a change made later in the frame
    // reaches the disk only through a SaveData of its own.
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
    // The flush comes first so that the reports of the last writes exist when they are collected;
    // otherwise a failure in them would go unlogged.
    engine().saveWriter().flush();
    reportFinishedWrites();
}

void DataHandler::reportFinishedWrites() {
    for (const eng::SaveReport& report : engine().saveWriter().takeReports()) {
        for (const std::string& file : report.failedFiles)
            eng::Log::error("Could not write the save file " + file);
        // Each report overwrites the flag, so the last one in the list decides: a failed set
        // followed by a good one leaves it false.
        savesFailing_ = !report.ok();
        if (report.ok())
            eng::Log::info("Game data saved!");
    }
}

bool DataHandler::LoadData() {
    eng::SaveWriter& writer = engine().saveWriter();
    if (!writer.exists(intObjectPath_)) {
        eng::Log::error("There is no save data!");
        return false;
    }
    SaveMaps initial;
    // The initial values go to the repair along with the paths. There is no text map among them,
    // because a first start has no text values.
    fillInitialValues(initial.ints, initial.floats, initial.bools, initial.vectors);
    const SavePaths paths = savePaths();
    SaveSetRepair::Result loaded = SaveSetRepair(writer, paths, initial).load();
    dataInt_ = std::move(loaded.maps.ints);
    dataFloat_ = std::move(loaded.maps.floats);
    dataString_ = std::move(loaded.maps.strings);
    dataBool_ = std::move(loaded.maps.bools);
    dataVector3_ = std::move(loaded.maps.vectors);

    if (loaded.spoiled) {
        // The copy has to be made before anything is saved: both the SaveData below and the one in
        // SetInitialData, which follows when this returns false, replace the files it preserves.
        std::string suffix = SaveSetRepair::keepAside(writer, paths);
        // The maps have already been replaced at this point; on false, created() sets the initial
        // values over them.
        if (loaded.kept == 0) {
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

void DataHandler::SetInitialData() {
    // Sets the listed keys without clearing the maps, leaves the text map alone and announces
    // nothing; listeners hear of the values at the end of the store's first frame.
    fillInitialValues(dataInt_, dataFloat_, dataBool_, dataVector3_);
    SaveData();
}

// The order fixes the order of the entries in the save files.
void DataHandler::fillInitialValues(SerializableDictionary<DataType, int>& ints,
                                    SerializableDictionary<DataType, float>& floats,
                                    SerializableDictionary<DataType, bool>& bools,
                                    SerializableDictionary<DataType, eng::Vec3>& vectors) const {
    floats.set(DataType::UniverseScale, 1.0f);
    ints.set(DataType::UniverseSize, 6);
    bools.set(DataType::FastBoot, true);
    // Both branches have to set the same four keys, because the getters throw for a key that their
    // map lacks.
    if (!fakeInitialData) {
        ints.set(DataType::Level, 0);
        ints.set(DataType::UniverseLevel, 0);
        ints.set(DataType::Coins, 0);
        vectors.set(DataType::UniverseOffset, eng::Vec3(0.0f, 0.0f, 0.0f));
    } else {
        vectors.set(DataType::UniverseOffset, eng::Vec3(-42.5f, 0.0f, -37.7f));
        ints.set(DataType::Level, 1);
        ints.set(DataType::UniverseLevel, 1);
        ints.set(DataType::Coins, 140);
    }
}

eng::Routine DataHandler::LateStart() {
    // Waiting for the end of the frame lets components that register in their own start() during
    // this frame hear the announcement too.
    return eng::Routine::endOfFrame([this] { announceStoredValues(); });
}

void DataHandler::announceStoredValues() {
    for (int index = 0; index < kDataTypeCount; ++index) {
        auto key = static_cast<DataType>(index);
        // A key is announced at most once, from the first map that holds it. With the initial
        // values that gives Level, Coins, UniverseSize, UniverseScale and UniverseLevel;
        // UniverseOffset and FastBoot are passed over, as vectors and bools are not looked at
        // here.
        if (dataInt_.contains(key))
            emit(key, dataInt_.at(key));
        else if (dataFloat_.contains(key))
            emit(key, dataFloat_.at(key));
        else if (dataString_.contains(key))
            emit(key, dataString_.at(key));
    }
}

}  // namespace game
