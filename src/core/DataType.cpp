/*
 * Turns a store key into its name; a number outside 0 to 6 gives "unknown key" instead of reading
 * past the table.
 */
#include "core/DataType.h"

namespace game {

const char* dataTypeName(DataType key) {
    static constexpr const char* kNames[kDataTypeCount] = {
        "Level", "Coins", "UniverseOffset", "UniverseSize", "FastBoot", "UniverseScale", "UniverseLevel",
    };
    int index = static_cast<int>(key);
    return index >= 0 && index < kDataTypeCount ? kNames[index] : "unknown key";
}

}  // namespace game
