#pragma once
// The keys of the persistent store. The value type of each key is fixed (see DataHandler's initial data).

namespace game {

enum class DataType : int {
    Level = 0,           // int
    Coins = 1,           // int
    UniverseOffset = 2,  // Vec3
    UniverseSize = 3,    // int
    FastBoot = 4,        // bool
    UniverseScale = 5,   // float
    UniverseLevel = 6,   // int
};

inline constexpr int kDataTypeCount = 7;

const char* dataTypeName(DataType key);

}  // namespace game
