#pragma once
// The text of one save file: a compact JSON object {"keys":[...],"values":[...]} whose i-th value belongs
// to its i-th key. Floats are written in the shortest form that reads back to the same float, so a
// value survives any number of saves unchanged.

#include <string>
#include <vector>

#include "core/DataType.h"
#include "core/SerializableDictionary.h"
#include "engine/math/Math.h"

namespace game {

// What a save file still holds once the entries it cannot vouch for are left out.
template <class V>
struct SalvagedFile {
    SerializableDictionary<DataType, V> map;
    // One line per fault, such as "values[1] is not an integer".
    std::vector<std::string> faults;
    // The keys whose entries were left out (a key that is not even an integer names none).
    std::vector<DataType> droppedKeys;
};

class SaveFileFormat {
  public:
    // V is one of int, float, std::string, bool, eng::Vec3.
    template <class V>
    static std::string write(SerializableDictionary<DataType, V>& map);
    // Throws DeserializationError naming the first fault (not JSON, a missing list, lists of different
    // lengths, an entry of the wrong type, a repeated key).
    template <class V>
    static SerializableDictionary<DataType, V> read(const std::string& text);
    // Keeps every entry it can: a key that is not an integer, a value of the wrong type and every entry
    // of a repeated key are left out and named. Throws DeserializationError only when the text as a
    // whole is no save file (not JSON, a missing list, lists of different lengths: then no value can be
    // told to belong to its key).
    template <class V>
    static SalvagedFile<V> salvage(const std::string& text);

    // The shortest text that reads back to exactly `value`.
    static std::string floatText(float value);
};

}  // namespace game
