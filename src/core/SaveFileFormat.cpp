/*
 * Turns a map of store values into the JSON text of a save file and back. write() copies the map
 * into its two parallel lists and appends them through the appendValue() overload for the value's
 * type. salvage() parses the text, checks the shape of both lists, counts how often each key
 * occurs, and then splits the entries into kept ones and faults. read() is the strict form built
 * on it, which throws on the first fault.
 */
#include "core/SaveFileFormat.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/platform/NumberText.h"

namespace game {

namespace {

using Json = nlohmann::json;

void appendValue(std::string& out, int value) {
    out += std::to_string(value);
}
void appendValue(std::string& out, float value) {
    out += SaveFileFormat::floatText(value);
}
void appendValue(std::string& out, bool value) {
    out += value ? "true" : "false";
}
void appendValue(std::string& out, const std::string& value) {
    // Bytes that are not valid UTF-8 become the replacement character; the library's default
    // handler would throw, and the map could not be written.
    out += Json(value).dump(-1, ' ', false, Json::error_handler_t::replace);
}
void appendValue(std::string& out, const eng::Vec3& value) {
    out += "{\"x\":" + SaveFileFormat::floatText(value.x) + ",\"y\":" + SaveFileFormat::floatText(value.y) +
           ",\"z\":" + SaveFileFormat::floatText(value.z) + "}";
}

template <class T>
void appendList(std::string& out, const std::vector<T>& list) {
    out += '[';
    for (size_t i = 0; i < list.size(); ++i) {
        if (i > 0)
            out += ',';
        appendValue(out, list[i]);
    }
    out += ']';
}

// Overload resolution prefers this plain function to the template for a list of keys. It writes
// them as numbers, such as [0,1,3]; an enum class does not convert to int, so the template would
// find no fitting appendValue().
void appendList(std::string& out, const std::vector<DataType>& keys) {
    out += '[';
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i > 0)
            out += ',';
        out += std::to_string(static_cast<int>(keys[i]));
    }
    out += ']';
}

std::string wrongType(const char* list, size_t index, const char* expected) {
    return std::string(list) + "[" + std::to_string(index) + "] is not " + expected;
}

// Accepts whole numbers within int's range and leaves `out` alone otherwise. 3000000000 is refused
// rather than wrapped, and so is 5.0, which the parser stores as a floating-point number.
bool readInt(const Json& json, int& out) {
    // is_number_integer() is true for unsigned numbers too, so this test must come first:
    // 18446744073709551615 read as int64_t would turn into -1 and pass as an int.
    if (json.is_number_unsigned()) {
        auto value = json.get<uint64_t>();
        if (value > static_cast<uint64_t>(INT_MAX))
            return false;
        out = static_cast<int>(value);
        return true;
    }
    if (json.is_number_integer()) {
        auto value = json.get<int64_t>();
        if (value < INT_MIN || value > INT_MAX)
            return false;
        out = static_cast<int>(value);
        return true;
    }
    return false;
}

// A number past the float's range would read as infinity, which the writer cannot put back as JSON:
// the next start would lose the whole set.
bool readFloat(const Json& json, float& out) {
    if (!json.is_number())
        return false;
    float value = static_cast<float>(json.get<double>());
    if (!std::isfinite(value))
        return false;
    out = value;
    return true;
}

bool readValue(const Json& json, int& out) {
    return readInt(json, out);
}
bool readValue(const Json& json, float& out) {
    return readFloat(json, out);
}
bool readValue(const Json& json, bool& out) {
    if (!json.is_boolean())
        return false;
    out = json.get<bool>();
    return true;
}
bool readValue(const Json& json, std::string& out) {
    if (!json.is_string())
        return false;
    out = json.get<std::string>();
    return true;
}
bool readValue(const Json& json, eng::Vec3& out) {
    if (!json.is_object())
        return false;
    // Stops at the first axis that is missing or unreadable, so on failure `out` may already hold
    // the axes before it. Callers must discard it then, as salvage() does. Other members of the
    // object are ignored.
    for (int axis = 0; axis < 3; ++axis) {
        const char* name = axis == 0 ? "x" : axis == 1 ? "y" : "z";
        auto member = json.find(name);
        if (member == json.end() || !readFloat(*member, out[axis]))
            return false;
    }
    return true;
}

// The pointer is never read: its type alone picks the text, so callers pass a null pointer of the
// value's type.
const char* expectedText(int*) {
    return "an integer";
}
const char* expectedText(float*) {
    return "a number within a float's range";
}
const char* expectedText(bool*) {
    return "true or false";
}
const char* expectedText(std::string*) {
    return "a string";
}
const char* expectedText(eng::Vec3*) {
    return "an object with the numbers x, y and z";
}

// The returned reference points into `document`, which must outlive it.
const Json& requireList(const Json& document, const char* name) {
    auto list = document.find(name);
    if (list == document.end() || !list->is_array())
        throw DeserializationError(std::string("there is no \"") + name + "\" list");
    return *list;
}

}  // namespace

// The reader parses numbers as doubles and then rounds them to float. For a handful of floats (such as
// 7.038531e-26) the shortest float text lands, as a double, exactly between two floats and rounds to the
// wrong one; those get the double's text of the float's exact value instead, which rounds back exactly.
std::string SaveFileFormat::floatText(float value) {
    std::string shortest = eng::shortestText(value);
    // NaN never equals itself, so the second test lets it leave with its shortest text.
    if (static_cast<float>(eng::readDouble(shortest).value) == value || value != value)
        return shortest;
    return eng::shortestText(static_cast<double>(value));
}

template <class V>
std::string SaveFileFormat::write(SerializableDictionary<DataType, V>& map) {
    map.beforeSerialize();
    std::string out = "{\"keys\":";
    appendList(out, map.keys);
    out += ",\"values\":";
    appendList(out, map.values);
    out += '}';
    return out;
}

template <class V>
SalvagedFile<V> SaveFileFormat::salvage(const std::string& text) {
    // With exceptions switched off, a syntax error yields a discarded value, which is then
    // reported as this program's own error type.
    Json document = Json::parse(text, nullptr, false);
    if (document.is_discarded())
        throw DeserializationError("the text is not valid JSON");
    if (!document.is_object())
        throw DeserializationError("the text is not a JSON object");
    const Json& keys = requireList(document, "keys");
    const Json& values = requireList(document, "values");
    if (keys.size() != values.size())
        throw DeserializationError(
            SerializableDictionary<DataType, V>::countMismatch(keys.size(), values.size()));

    // The first pass counts the keys before any entry is judged, so the second already knows at
    // the first of two equal keys that another follows. A number that DataType does not name still
    // counts as a key.
    std::vector<std::optional<DataType>> readKeys(keys.size());
    std::map<DataType, int> uses;
    for (size_t i = 0; i < keys.size(); ++i) {
        int key = 0;
        if (readInt(keys[i], key)) {
            readKeys[i] = static_cast<DataType>(key);
            ++uses[*readKeys[i]];
        }
    }

    SalvagedFile<V> salvaged;
    auto dropped = [&salvaged](DataType key) {
        return std::find(salvaged.droppedKeys.begin(), salvaged.droppedKeys.end(), key) !=
               salvaged.droppedKeys.end();
    };
    // Keys [0,1,1] with the int values [3,40,"x"] keep only 0 with 3. The entry with 40 is
    // reported as a repeated key and drops key 1; "x" then adds a fault of its own, but key 1 is
    // not listed twice.
    for (size_t i = 0; i < keys.size(); ++i) {
        if (!readKeys[i]) {
            salvaged.faults.push_back(wrongType("keys", i, "an integer"));
            continue;
        }
        DataType key = *readKeys[i];
        V value{};
        if (!readValue(values[i], value)) {
            salvaged.faults.push_back(wrongType("values", i, expectedText(static_cast<V*>(nullptr))));
            if (!dropped(key))
                salvaged.droppedKeys.push_back(key);
            continue;
        }
        // Which of a repeated key's entries is right cannot be told, so none is taken.
        if (uses[key] > 1) {
            // A key is reported as repeated at most once, and not at all when a wrong value has
            // already dropped it.
            if (!dropped(key)) {
                salvaged.faults.push_back(SerializableDictionary<DataType, V>::repeatedKey(key));
                salvaged.droppedKeys.push_back(key);
            }
            continue;
        }
        salvaged.map.keys.push_back(key);
        salvaged.map.values.push_back(std::move(value));
    }
    // Neither check in afterDeserialize() can fail here: both lists grew together, and repeated
    // keys were left out.
    salvaged.map.afterDeserialize();
    return salvaged;
}

template <class V>
SerializableDictionary<DataType, V> SaveFileFormat::read(const std::string& text) {
    SalvagedFile<V> salvaged = salvage<V>(text);
    if (!salvaged.faults.empty())
        throw DeserializationError(salvaged.faults.front());
    // A member of a local object is not moved implicitly on return; without std::move the whole
    // map would be copied.
    return std::move(salvaged.map);
}

// The templates are defined in a source file, so other files can link only against the types
// listed here. A new value type needs a line in each of the three groups, as well as its own
// appendValue(), readValue() and expectedText().
template std::string SaveFileFormat::write(SerializableDictionary<DataType, int>&);
template std::string SaveFileFormat::write(SerializableDictionary<DataType, float>&);
template std::string SaveFileFormat::write(SerializableDictionary<DataType, std::string>&);
template std::string SaveFileFormat::write(SerializableDictionary<DataType, bool>&);
template std::string SaveFileFormat::write(SerializableDictionary<DataType, eng::Vec3>&);
template SerializableDictionary<DataType, int> SaveFileFormat::read(const std::string&);
template SerializableDictionary<DataType, float> SaveFileFormat::read(const std::string&);
template SerializableDictionary<DataType, std::string> SaveFileFormat::read(const std::string&);
template SerializableDictionary<DataType, bool> SaveFileFormat::read(const std::string&);
template SerializableDictionary<DataType, eng::Vec3> SaveFileFormat::read(const std::string&);
template SalvagedFile<int> SaveFileFormat::salvage(const std::string&);
template SalvagedFile<float> SaveFileFormat::salvage(const std::string&);
template SalvagedFile<std::string> SaveFileFormat::salvage(const std::string&);
template SalvagedFile<bool> SaveFileFormat::salvage(const std::string&);
template SalvagedFile<eng::Vec3> SaveFileFormat::salvage(const std::string&);

}  // namespace game
