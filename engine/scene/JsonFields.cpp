/*
 * Converts described fields from JSON to C++ values and back through matching sets of `field`
 * overloads. The reader fetches a value with `take`, checks its JSON type and then assigns it; a
 * missing field leaves the C++ value alone, and one of the wrong type ends in a ContentError. The
 * writer sends its values through `put`. Both keep a stack whose last entry is the list or record
 * being worked on, so a begin call that opened one needs its matching end call. Node and component
 * paths are only collected while reading, for the caller to resolve.
 */
#include "engine/scene/JsonFields.h"

#include <cmath>

#include "engine/math/Color.h"
#include "engine/scene/Node.h"

namespace eng {

using nlohmann::json;

namespace {

float number(const json& value) {
    return value.get<float>();
}

// The length limits are both inclusive. Once this returns true, the caller may index up to
// `minSize` elements and convert them with `number` without meeting a string or null.
bool isNumberArray(const json& value, size_t minSize, size_t maxSize) {
    if (!value.is_array() || value.size() < minSize || value.size() > maxSize)
        return false;
    for (const auto& element : value)
        if (!element.is_number())
            return false;
    return true;
}

}  // namespace

Vec4 colorFromJson(const json& value) {
    if (value.is_string()) {
        std::string text = value.get<std::string>();
        if (auto color = parseHexColor(text))
            return *color;
        throw ContentError("bad colour \"" + text + "\"");
    }
    if (!isNumberArray(value, 3, 4))
        throw ContentError("a colour is \"#rrggbb\" or [r, g, b, a]");
    // Alpha is optional and defaults to 1, so [1, 0.5, 0] becomes (1, 0.5, 0, 1). Components
    // aren't clamped.
    return {number(value[0]), number(value[1]), number(value[2]),
            value.size() == 4 ? number(value[3]) : 1.0f};
}

Quat rotationFromJson(const json& value) {
    if (isNumberArray(value, 3, 3))
        return euler(number(value[0]), number(value[1]), number(value[2]));
    if (isNumberArray(value, 4, 4)) {
        // The array holds w last but the constructor takes it first, hence index 3 before 0, 1 and
        // 2.
        Quat q(number(value[3]), number(value[0]), number(value[1]), number(value[2]));
        // Anything this short has no usable direction to normalise. Other lengths are fine: [0, 0,
        // 0, 2] has length 2 and comes out as w = 1, no rotation.
        if (glm::length(q) < 1e-6f)
            throw ContentError("a rotation quaternion must not be zero");
        return glm::normalize(q);
    }
    throw ContentError("a rotation is [x, y, z] in degrees or a quaternion [x, y, z, w]");
}

// A single number fills all three components: 2 means the same as [2, 2, 2].
Vec3 vec3FromJson(const json& value) {
    if (value.is_number())
        return Vec3(number(value));
    if (!isNumberArray(value, 3, 3))
        throw ContentError("a vector is [x, y, z]");
    return {number(value[0]), number(value[1]), number(value[2])};
}

// Keeps a pointer to `object` and a reference to `references`, so both must outlive the reader.
JsonFieldReader::JsonFieldReader(const json& object, std::string where,
                                 std::function<TemplateRef(const std::string&)> loadTemplate,
                                 std::vector<PendingReference>& references)
    : where_(std::move(where)), loadTemplate_(std::move(loadTemplate)), references_(references) {
    stack_.push_back({&object});
}

// Never returns, so the overloads go on to use a value after its check without an else branch.
void JsonFieldReader::fail(std::string_view name, const std::string& message) const {
    throw ContentError(where_ + ": field \"" + std::string(name) + "\": " + message);
}

// Finds the value for the next field in the innermost open list or record, or nullptr when there
// is none. In a list the name is ignored and elements are handed out in order, one per call. In an
// object the name is looked up and marked as used, which is what endRecord and unknownKeys go by
// later.
const json* JsonFieldReader::take(std::string_view name) {
    Frame& frame = stack_.back();
    if (frame.value->is_array()) {
        if (frame.nextIndex >= frame.value->size())
            return nullptr;
        return &(*frame.value)[frame.nextIndex++];
    }
    if (!frame.value->is_object())
        return nullptr;
    auto it = frame.value->find(std::string(name));
    if (it == frame.value->end())
        return nullptr;
    frame.used.insert(std::string(name));
    if (stack_.size() == 1)
        topUsed_.insert(std::string(name));
    return &*it;
}

void JsonFieldReader::field(std::string_view name, bool& value) {
    if (const json* v = take(name)) {
        if (!v->is_boolean())
            fail(name, "expected true or false");
        value = v->get<bool>();
    }
}

void JsonFieldReader::field(std::string_view name, int& value) {
    if (const json* v = take(name)) {
        if (!v->is_number_integer())
            fail(name, "expected an integer");
        value = v->get<int>();
    }
}

// A number is assigned as it stands, without a look at `names`; a text has to match an entry
// exactly, including its case.
void JsonFieldReader::field(std::string_view name, int& value, std::span<const EnumName> names) {
    const json* v = take(name);
    if (!v)
        return;
    if (v->is_number_integer()) {
        value = v->get<int>();
        return;
    }
    std::string known;
    for (const EnumName& entry : names)
        known += (known.empty() ? "" : ", ") + std::string(entry.name);
    if (!v->is_string())
        fail(name, "expected one of " + known + " (or its number)");
    const std::string text = v->get<std::string>();
    for (const EnumName& entry : names)
        if (entry.name == text) {
            value = entry.value;
            return;
        }
    fail(name, "\"" + text + "\" is none of " + known);
}

void JsonFieldReader::field(std::string_view name, float& value) {
    if (const json* v = take(name)) {
        if (!v->is_number())
            fail(name, "expected a number");
        value = v->get<float>();
    }
}

void JsonFieldReader::field(std::string_view name, std::string& value) {
    if (const json* v = take(name)) {
        if (!v->is_string())
            fail(name, "expected a text");
        value = v->get<std::string>();
    }
}

void JsonFieldReader::field(std::string_view name, Vec2& value) {
    if (const json* v = take(name)) {
        if (!isNumberArray(*v, 2, 2))
            fail(name, "expected [x, y]");
        value = {number((*v)[0]), number((*v)[1])};
    }
}

void JsonFieldReader::field(std::string_view name, Vec3& value) {
    if (const json* v = take(name)) {
        // The conversion knows only what is wrong with the value; passing its message through
        // `fail` adds the place and the field name.
        try {
            value = vec3FromJson(*v);
        } catch (const ContentError& e) {
            fail(name, e.what());
        }
    }
}

void JsonFieldReader::field(std::string_view name, Vec4& value) {
    if (const json* v = take(name)) {
        try {
            value = colorFromJson(*v);
        } catch (const ContentError& e) {
            fail(name, e.what());
        }
    }
}

void JsonFieldReader::field(std::string_view name, Quat& value) {
    if (const json* v = take(name)) {
        try {
            value = rotationFromJson(*v);
        } catch (const ContentError& e) {
            fail(name, e.what());
        }
    }
}

// A null clears the reference at once. A path is stored with the address of `value`, so `value`
// has to stay where it is until the caller has resolved the entry; moving its owner in between
// would leave the pointer dangling.
void JsonFieldReader::field(std::string_view name, NodeRef& value) {
    if (const json* v = take(name)) {
        if (v->is_null())
            return value.reset();
        if (!v->is_string())
            fail(name, "expected a node path");
        references_.push_back(
            {&value, nullptr, v->get<std::string>(), where_ + ": field \"" + std::string(name) + "\""});
    }
}

void JsonFieldReader::field(std::string_view name, ComponentRefBase& value) {
    if (const json* v = take(name)) {
        if (v->is_null())
            return void(value.assign(nullptr));
        if (!v->is_string())
            fail(name, "expected the path of a node with a " + std::string(value.expectedType()));
        references_.push_back(
            {nullptr, &value, v->get<std::string>(), where_ + ": field \"" + std::string(name) + "\""});
    }
}

void JsonFieldReader::field(std::string_view name, TemplateRef& value) {
    if (const json* v = take(name)) {
        if (v->is_null())
            return void(value = TemplateRef());
        if (!v->is_string())
            fail(name, "expected a template name");
        try {
            value = loadTemplate_(v->get<std::string>());
        } catch (const ContentError& e) {
            fail(name, e.what());
        }
    }
}

// The size returned is the file's, not that of the list being filled. When the field is missing,
// no frame is pushed, so there is nothing for endList to pop.
size_t JsonFieldReader::beginList(std::string_view name, size_t) {
    const json* v = take(name);
    if (!v)
        return kSkip;
    if (!v->is_array())
        fail(name, "expected a list");
    stack_.push_back({v});
    return v->size();
}

void JsonFieldReader::endList() {
    stack_.pop_back();
}

bool JsonFieldReader::beginRecord(std::string_view name) {
    const json* v = take(name);
    if (!v)
        return false;
    if (!v->is_object())
        fail(name, "expected an object");
    stack_.push_back({v});
    return true;
}

// Rejects keys that no field asked for, such as a misspelt name, so it must run after the record's
// fields were read. `frame` refers into the stack, which is why the pop comes last.
void JsonFieldReader::endRecord() {
    const Frame& frame = stack_.back();
    for (auto it = frame.value->begin(); it != frame.value->end(); ++it)
        if (!frame.used.count(it.key()))
            fail(it.key(), "unknown field");
    stack_.pop_back();
}

// Returns the leftover keys instead of throwing as endRecord does, which leaves the reaction to
// the caller. The bottom of the stack is the object given to the constructor.
std::vector<std::string> JsonFieldReader::unknownKeys(const std::set<std::string>& allowed) const {
    std::vector<std::string> unknown;
    const json& top = *stack_.front().value;
    if (!top.is_object())
        return unknown;
    for (auto it = top.begin(); it != top.end(); ++it)
        if (!topUsed_.count(it.key()) && !allowed.count(it.key()))
            unknown.push_back(it.key());
    return unknown;
}

JsonFieldWriter::JsonFieldWriter(json& out) {
    stack_.push_back(&out);
}

// In a list the value is appended and its name dropped; otherwise it is stored under its name,
// replacing an earlier value there.
void JsonFieldWriter::put(std::string_view name, json value) {
    json& top = *stack_.back();
    if (top.is_array())
        top.push_back(std::move(value));
    else
        top[std::string(name)] = std::move(value);
}

namespace {
// JSON has no notation for NaN or infinity, so those become null.
json finite(float value) {
    return std::isfinite(value) ? json(value) : json(nullptr);
}
}  // namespace

void JsonFieldWriter::field(std::string_view name, bool& value) {
    put(name, value);
}
void JsonFieldWriter::field(std::string_view name, int& value) {
    put(name, value);
}
void JsonFieldWriter::field(std::string_view name, float& value) {
    put(name, finite(value));
}
void JsonFieldWriter::field(std::string_view name, std::string& value) {
    put(name, value);
}
void JsonFieldWriter::field(std::string_view name, Vec2& v) {
    put(name, json::array({finite(v.x), finite(v.y)}));
}
void JsonFieldWriter::field(std::string_view name, Vec3& v) {
    put(name, json::array({finite(v.x), finite(v.y), finite(v.z)}));
}
void JsonFieldWriter::field(std::string_view name, Vec4& v) {
    put(name, json::array({finite(v.x), finite(v.y), finite(v.z), finite(v.w)}));
}
void JsonFieldWriter::field(std::string_view name, Quat& q) {
    put(name, json::array({finite(q.x), finite(q.y), finite(q.z), finite(q.w)}));
}
void JsonFieldWriter::field(std::string_view name, NodeRef& value) {
    put(name, value ? json(value->path()) : json(nullptr));
}
// Writes the path of the component's node; an empty reference, or a component without a node,
// becomes null.
void JsonFieldWriter::field(std::string_view name, ComponentRefBase& value) {
    Component* c = value.untyped();
    put(name, c && c->hasNode() ? json(c->node().path()) : json(nullptr));
}
void JsonFieldWriter::field(std::string_view name, TemplateRef& value) {
    put(name, value ? json(value.name()) : json(nullptr));
}

// The new array is moved into its parent by `put`, so the pointer has to be taken from there
// afterwards. It stays valid while the list is open, because writes go to the innermost entry and
// the parent doesn't grow until endList.
size_t JsonFieldWriter::beginList(std::string_view name, size_t currentSize) {
    put(name, json::array());
    json& top = *stack_.back();
    stack_.push_back(top.is_array() ? &top.back() : &top[std::string(name)]);
    return currentSize;
}

void JsonFieldWriter::endList() {
    stack_.pop_back();
}

bool JsonFieldWriter::beginRecord(std::string_view name) {
    put(name, json::object());
    json& top = *stack_.back();
    stack_.push_back(top.is_array() ? &top.back() : &top[std::string(name)]);
    return true;
}

void JsonFieldWriter::endRecord() {
    stack_.pop_back();
}

}  // namespace eng
