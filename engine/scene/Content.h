#pragma once
// Designer content on disk: scene files (content/scenes/NAME.json) and templates
// (content/templates/NAME.json), both made of nodes in one JSON form:
//
//   { "name": "Hub", "active": true, "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": 1,
//     "template": "blocks/Hexagon",          (optional: start from a clone of that template)
//     "components": [ { "type": "DataHandler", "resetData": false } ],
//     "children": [ ... ] }
//
// A node made from a template may list components of types that the template's root already carries:
// those entries set fields of the existing component instead of adding another (a stand template that
// needs the scene's camera, say); components of other types are added.
//
// A scene file is { "nodes": [ ... ] }; a template file is one node. References are node paths: from the
// scene's top level in a scene file ("CameraPivot/Main Camera"), from the template's root in a template
// ("" or "." is the root itself).

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/JsonFields.h"
#include "engine/scene/Refs.h"

namespace eng {

class Scene;
class Node;

class Content {
  public:
    Content(std::string root, ComponentRegistry registry);

    const std::string& root() const { return root_; }
    // Full path of a file below the content folder.
    std::string file(std::string_view relative) const;
    ComponentRegistry& registry() { return registry_; }

    // The template `name`, loaded once and cached. Throws ContentError.
    TemplateRef loadTemplate(const std::string& name);
    // loadTemplate() for a caller that has read the template's file already.
    TemplateRef loadTemplate(const std::string& name, const nlohmann::json& file);
    // Whether loadTemplate(name) has cached it already.
    bool hasTemplate(const std::string& name) const { return templates_.count(name) != 0; }
    // The file of the template `name`, relative to the content folder.
    static std::string templateFile(std::string_view name);
    // Builds the nodes of the scene file `sceneName` into `scene` and creates their components in file
    // order: "Main" is scenes/Main.json. Throws ContentError.
    // (SceneBuild does it in pieces.)
    void buildScene(Scene& scene, std::string_view sceneName);
    // Called by a scene's build once it is done: overrides meant for the first scene end.
    void sceneBuilt();
    // Reads and parses a JSON file below the content folder. Throws ContentError.
    nlohmann::json readJson(const std::string& relative) const;
    bool sceneExists(std::string_view sceneName) const;
    static std::string sceneFile(std::string_view sceneName);

    // Replaces what content files set on `field` of every component of `type` (the command line's
    // switches use this). With `firstSceneOnly` the override ends after the next scene is built.
    void overrideField(const std::string& type, const std::string& field, nlohmann::json value,
                       bool firstSceneOnly);

    // Builds one node tree (outside any scene) from its JSON form.
    std::shared_ptr<Node> buildNode(const nlohmann::json& node, const std::string& where,
                                    std::vector<JsonFieldReader::PendingReference>& references);
    // Resolves references collected while building, against `base`.
    static void resolve(Node& base, const std::vector<JsonFieldReader::PendingReference>& references);

    // Whether `name` may name a template: a path inside the templates folder.
    static bool isTemplateName(const std::string& name);

  private:
    static void checkTemplateName(const std::string& name);
    struct FieldOverride {
        std::string type;
        std::string field;
        nlohmann::json value;
        bool firstSceneOnly;
    };
    void applyOverrides(Component& component, const std::string& where,
                        std::vector<JsonFieldReader::PendingReference>& references);

    std::string root_;
    std::vector<FieldOverride> overrides_;
    ComponentRegistry registry_;
    std::map<std::string, TemplateRef> templates_;
    std::set<std::string> loading_;
};

}  // namespace eng
