#pragma once
// Loading a save set that may be spoiled, and mending it. What a file cannot vouch for (an unreadable
// file, an entry of the wrong type, a repeated key, a value outside its key's range) takes its initial
// value; the rest stays. The level and the universe map's state belong together, so when one of them is
// spoiled they all start again, and what is kept is always a state the game could have reached. Every
// fault is one error line naming its file, and a spoiled set is copied aside whole before it is mended.

#include <string>
#include <vector>

#include "core/DataType.h"
#include "core/SerializableDictionary.h"
#include "engine/math/Math.h"

namespace eng {
class SaveWriter;
}

namespace game {

// The store's five maps, one per value type.
struct SaveMaps {
    SerializableDictionary<DataType, int> ints;
    SerializableDictionary<DataType, float> floats;
    SerializableDictionary<DataType, std::string> strings;
    SerializableDictionary<DataType, bool> bools;
    SerializableDictionary<DataType, eng::Vec3> vectors;
};

// The paths of the five save files.
struct SavePaths {
    std::string ints, floats, strings, bools, vectors;
    std::vector<std::string> all() const { return {ints, floats, strings, bools, vectors}; }
};

class SaveSetRepair {
  public:
    // The highest level a save may hold; the level list is far shorter, and a later level plays the last.
    static constexpr int kMaxLevel = 1000000;
    static constexpr int kMaxUniverseSize = 1000;
    static constexpr float kMaxUniverseOffset = 1.0e6f;

    struct Result {
        SaveMaps maps;
        // Something was wrong with the set (the error lines are written).
        bool spoiled = false;
        // Entries taken from the files as they were.
        size_t kept = 0;
    };

    SaveSetRepair(const eng::SaveWriter& writer, SavePaths paths, const SaveMaps& initial);

    // Reads the set; the caller has made sure the integer file exists.
    Result load() const;

    // Stages a copy of every file of the set under one new suffix (".corrupt-<time>", numbered when
    // that is taken) and returns the suffix.
    static std::string keepAside(eng::SaveWriter& writer, const SavePaths& paths);

  private:
    const eng::SaveWriter& writer_;
    SavePaths paths_;
    const SaveMaps& initial_;
};

}  // namespace game
