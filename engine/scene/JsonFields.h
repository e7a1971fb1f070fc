#pragma once
// Fields visitors that read described fields from JSON (scene and template files) and write them to JSON
// (the state dump).

#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/Fields.h"

namespace eng {

// A fault in a content file: its message names the file and the place.
class ContentError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Parses "#rrggbb", "#rrggbbaa" or [r, g, b(, a)] into a colour.
Vec4 colorFromJson(const nlohmann::json& value);
// [x, y, z, w] as a quaternion, or [x, y, z] as euler angles in degrees.
Quat rotationFromJson(const nlohmann::json& value);
Vec3 vec3FromJson(const nlohmann::json& value);

// Reads fields from one JSON object. Node and component references are handed to `onReference` with
// their path, because they can only be resolved once the whole file has been built; templates are
// resolved at once through `loadTemplate`.
class JsonFieldReader : public Fields {
  public:
    struct PendingReference {
        NodeRef* node = nullptr;
        ComponentRefBase* component = nullptr;
        std::string path;
        std::string where;
    };

    JsonFieldReader(const nlohmann::json& object, std::string where,
                    std::function<TemplateRef(const std::string&)> loadTemplate,
                    std::vector<PendingReference>& references);

    using Fields::field;
    void field(std::string_view name, bool& value) override;
    void field(std::string_view name, int& value) override;
    // An enumeration's value by its name or, as older files write it, by its number.
    void field(std::string_view name, int& value, std::span<const EnumName> names) override;
    void field(std::string_view name, float& value) override;
    void field(std::string_view name, std::string& value) override;
    void field(std::string_view name, Vec2& value) override;
    void field(std::string_view name, Vec3& value) override;
    void field(std::string_view name, Vec4& value) override;
    void field(std::string_view name, Quat& value) override;
    void field(std::string_view name, NodeRef& value) override;
    void field(std::string_view name, ComponentRefBase& value) override;
    void field(std::string_view name, TemplateRef& value) override;

    // Keys of the top object that no field consumed (other than those in `allowed`).
    std::vector<std::string> unknownKeys(const std::set<std::string>& allowed) const;

  protected:
    size_t beginList(std::string_view name, size_t currentSize) override;
    void endList() override;
    bool beginRecord(std::string_view name) override;
    void endRecord() override;

  private:
    struct Frame {
        const nlohmann::json* value;
        size_t nextIndex = 0;
        std::set<std::string> used;
    };
    const nlohmann::json* take(std::string_view name);
    [[noreturn]] void fail(std::string_view name, const std::string& message) const;

    std::vector<Frame> stack_;
    std::string where_;
    std::function<TemplateRef(const std::string&)> loadTemplate_;
    std::vector<PendingReference>& references_;
    std::set<std::string> topUsed_;
};

// Writes fields into a JSON object; references as node paths, templates by name.
class JsonFieldWriter : public Fields {
  public:
    explicit JsonFieldWriter(nlohmann::json& out);

    using Fields::field;
    void field(std::string_view name, bool& value) override;
    void field(std::string_view name, int& value) override;
    void field(std::string_view name, float& value) override;
    void field(std::string_view name, std::string& value) override;
    void field(std::string_view name, Vec2& value) override;
    void field(std::string_view name, Vec3& value) override;
    void field(std::string_view name, Vec4& value) override;
    void field(std::string_view name, Quat& value) override;
    void field(std::string_view name, NodeRef& value) override;
    void field(std::string_view name, ComponentRefBase& value) override;
    void field(std::string_view name, TemplateRef& value) override;

  protected:
    size_t beginList(std::string_view name, size_t currentSize) override;
    void endList() override;
    bool beginRecord(std::string_view name) override;
    void endRecord() override;

  private:
    void put(std::string_view name, nlohmann::json value);
    std::vector<nlohmann::json*> stack_;
};

}  // namespace eng
