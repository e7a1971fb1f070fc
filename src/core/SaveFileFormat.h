#pragma once
// The text of one save file: a compact JSON object {"keys":[...],"values":[...]} whose i-th value belongs
// to its i-th key. Floats are written in the shortest form that reads back to the same float, so a
// value survives any number of saves unchanged.

#include <string>

#include "core/DataType.h"
#include "core/SerializableDictionary.h"
#include "engine/math/Math.h"

namespace game {

class SaveFileFormat {
  public:
    // V is one of int, float, std::string, bool, eng::Vec3.
    template <class V>
    static std::string write(SerializableDictionary<DataType, V>& map);
    // Throws DeserializationError naming the fault (not JSON, a missing list, an entry of the wrong type,
    // lists of different lengths, a repeated key).
    template <class V>
    static SerializableDictionary<DataType, V> read(const std::string& text);

    // The shortest text that reads back to exactly `value`.
    static std::string floatText(float value);
};

}  // namespace game
