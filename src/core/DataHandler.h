#pragma once
// The persistent store: the few values that outlive a scene reload and a restart (level, coins, the
// universe map), typed, under DataType keys. Every change hands all five save files to the engine's save
// writer, which writes them off the frame once the frame ends: everything one frame changes lands in the
// files together, and the frame never waits on the disk.

#include <any>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/DataType.h"
#include "core/SaveSetRepair.h"
#include "core/SerializableDictionary.h"
#include "engine/math/Math.h"
#include "engine/scene/Callback.h"
#include "engine/scene/Component.h"

namespace game {

using DataCallback = eng::Callback<const std::any&>;

class DataHandler : public eng::ComponentOf<DataHandler> {
  public:
    static constexpr const char* kTypeName = "DataHandler";

    // File names, appended directly to the data directory's path.
    static constexpr const char* kIntFile = "/dataInt1.dat";
    static constexpr const char* kFloatFile = "/dataFloat1.dat";
    static constexpr const char* kStringFile = "/dataString1.dat";
    static constexpr const char* kBoolFile = "/dataBool1.dat";
    static constexpr const char* kVector3File = "/dataVector31.dat";

    // Ignore the save files and start from the initial values (overwriting the files).
    bool resetData = false;
    // Start from a later point in the game (for designers trying things out).
    bool fakeInitialData = false;

    // The store created last; empty once its scene is gone.
    static std::shared_ptr<DataHandler> Instance();

    void describe(eng::Fields& f) override;
    void created() override;
    void start() override;
    // Tells of the saves that were written since the last frame.
    void update() override;
    // Waits until what is saved is on disk.
    void quit() override;

    // Stores the value, announces it to the key's listeners, then saves.
    void SetData(DataType key, int value);
    void SetData(DataType key, float value);
    void SetData(DataType key, const std::string& value);
    void SetData(DataType key, const char* value);  // keeps a string literal away from the bool overload
    void SetData(DataType key, bool value);
    void SetData(DataType key, const eng::Vec3& value);

    // Throw KeyNotFoundError for a key that the map of that type does not hold.
    int GetInt(DataType key) const;
    std::string GetString(DataType key) const;
    float GetFloat(DataType key) const;
    bool GetBool(DataType key) const;
    eng::Vec3 GetVector3(DataType key) const;

    void on(DataType key, DataCallback callback);
    void emit(DataType key, const std::any& payload);
    // Removes the first callback equal to `action`; throws std::invalid_argument when there is none.
    void off(DataType key, const DataCallback& action);

    // Hands the five files to the save writer; they are written when the frame ends.
    void SaveData();
    // Reads the save set. False when there is none, or when nothing of it can be read. A set that is
    // spoiled in part keeps what can be read and is mended (see SaveSetRepair); either way a spoiled set
    // is copied aside whole (".corrupt-<time>" after each file's name).
    bool LoadData();
    void SetInitialData();
    // At the end of the frame in which the store starts, announces the stored integer, float and text
    // values in key order.
    eng::Routine LateStart();

    const std::string& intObjectPath() const { return intObjectPath_; }
    // True while the newest save set this store heard of could not be written.
    bool savesFailing() const { return savesFailing_; }

  private:
    void buildPaths();
    SavePaths savePaths() const;
    // The five maps as a first start has them (with or without fakeInitialData).
    void fillInitialValues(SerializableDictionary<DataType, int>& ints,
                           SerializableDictionary<DataType, float>& floats,
                           SerializableDictionary<DataType, bool>& bools,
                           SerializableDictionary<DataType, eng::Vec3>& vectors) const;
    void announceStoredValues();
    void reportFinishedWrites();

    static std::weak_ptr<DataHandler> instance_;

    std::map<DataType, std::vector<DataCallback>> callbacks_;
    SerializableDictionary<DataType, int> dataInt_;
    SerializableDictionary<DataType, std::string> dataString_;
    SerializableDictionary<DataType, float> dataFloat_;
    SerializableDictionary<DataType, bool> dataBool_;
    SerializableDictionary<DataType, eng::Vec3> dataVector3_;
    std::string intObjectPath_;
    std::string floatObjectPath_;
    std::string stringObjectPath_;
    std::string boolObjectPath_;
    std::string vector3ObjectPath_;
    bool savesFailing_ = false;
};

}  // namespace game
