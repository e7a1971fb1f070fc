/*
 * Turns the JSON files below the content folder into node trees with their components. buildNode()
 * works from a node down to its children and goes back through loadTemplate() for every node that
 * starts from a template, while references to other nodes are only collected on the way. resolve()
 * fills them in once the whole tree stands, because a path may lead to a node that is built later.
 * Finished templates stay in a cache and are cloned for each use. Faults found here are thrown as
 * ContentError with the file or node path in front.
 */
#include "engine/scene/Content.h"

#include "engine/platform/DataDirectory.h"
#include "engine/scene/Clone.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneBuild.h"

namespace eng {

using nlohmann::json;

namespace {

// The complete set of keys a node may have: buildNode() rejects any other, so a new node key has
// to be added here as well as read there.
const std::set<std::string> kNodeKeys = {"name",  "active",     "position", "rotation",
                                         "scale", "components", "children", "template"};
const std::set<std::string> kComponentKeys = {"type", "enabled"};

}  // namespace

Content::Content(std::string root, ComponentRegistry registry)
    : root_(std::move(root)), registry_(std::move(registry)) {
    // file() puts its own slash after the root, so "content//" is cut to "content". A root of "/"
    // alone is kept, and an empty root never reaches back().
    while (root_.size() > 1 && root_.back() == '/')
        root_.pop_back();
}

std::string Content::file(std::string_view relative) const {
    return root_ + "/" + std::string(relative);
}

std::string Content::sceneFile(std::string_view sceneName) {
    return "scenes/" + std::string(sceneName) + ".json";
}

bool Content::sceneExists(std::string_view sceneName) const {
    return DataDirectory::fileExists(file(sceneFile(sceneName)));
}

std::string Content::templateFile(std::string_view name) {
    return "templates/" + std::string(name) + ".json";
}

json Content::readJson(const std::string& relative) const {
    std::string path = file(relative);
    auto text = DataDirectory::readAllText(path);
    if (!text)
        throw ContentError(relative + ": cannot be read");
    try {
        return json::parse(*text);
    } catch (const json::exception& e) {  // also a number too large for a double, not only bad syntax
        throw ContentError(relative + ": " + e.what());
    }
}

// `where` is the parent's place and serves error messages only; each level adds "/" and its own
// name. The entries put in `references` point at fields of the new components, so the tree must
// still be alive when the caller passes them to resolve().
std::shared_ptr<Node> Content::buildNode(const json& j, const std::string& where,
                                         std::vector<JsonFieldReader::PendingReference>& references) {
    if (!j.is_object())
        throw ContentError(where + ": a node must be an object");
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!kNodeKeys.count(it.key()))
            throw ContentError(where + ": unknown node key \"" + it.key() + "\"");

    std::shared_ptr<Node> node;
    bool fromTemplate = false;
    if (auto t = j.find("template"); t != j.end()) {
        if (!t->is_string())
            throw ContentError(where + ": \"template\" must be a template name");
        TemplateRef source = loadTemplate(t->get<std::string>());
        node = cloneTree(*source.root());
        fromTemplate = true;
    } else {
        node = std::make_shared<Node>("Node");
    }
    // Tested ahead of j.value() below, which would throw the library's own type error, without the
    // node's place, for a name that is not a string.
    if (auto n = j.find("name"); n != j.end() && !n->is_string())
        throw ContentError(where + ": \"name\" must be a string");
    // Without a "name" the node keeps what it has: the name of the template's root, or "Node".
    std::string name = j.value("name", node->name());
    node->setName(name);
    std::string here = where + "/" + name;
    // A key that is absent leaves the clone's value alone. Both kinds of exception are rethrown
    // with the node's path, since the converters know only the value.
    try {
        if (auto v = j.find("active"); v != j.end())
            node->setActive(v->get<bool>());
        if (auto v = j.find("position"); v != j.end())
            node->setLocalPosition(vec3FromJson(*v));
        if (auto v = j.find("rotation"); v != j.end())
            node->setLocalRotation(rotationFromJson(*v));
        if (auto v = j.find("scale"); v != j.end())
            node->setLocalScale(vec3FromJson(*v));
    } catch (const json::exception& e) {
        throw ContentError(here + ": " + e.what());
    } catch (const ContentError& e) {
        throw ContentError(here + ": " + e.what());
    }

    auto loader = [this](const std::string& templateName) { return loadTemplate(templateName); };
    if (auto list = j.find("components"); list != j.end()) {
        if (!list->is_array())
            throw ContentError(here + ": \"components\" must be a list");
        for (const json& entry : *list) {
            if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string())
                throw ContentError(here + ": every component needs a \"type\"");
            std::string type = entry["type"].get<std::string>();
            // On a template's clone, an entry of a type the template root already has sets fields of that
            // component (typically references into the scene that the template cannot know).
            Component* templated = fromTemplate ? node->getComponentByType(type) : nullptr;
            auto component = templated ? templated->shared_from_this() : registry_.make(type);
            if (!component)
                throw ContentError(here + ": unknown component type \"" + type + "\"");
            if (auto e = entry.find("enabled"); e != entry.end() && e->is_boolean())
                component->setEnabled(e->get<bool>());
            JsonFieldReader reader(entry, here + " (" + type + ")", loader, references);
            component->describe(reader);
            // Has to follow describe(), which is what tells the reader the fields this component
            // knows.
            auto unknown = reader.unknownKeys(kComponentKeys);
            if (!unknown.empty())
                throw ContentError(here + " (" + type + "): unknown field \"" + unknown.front() + "\"");
            // After the file's values, so that an override wins over them. A new component is
            // attached only after this, with its plain fields set but its references still
            // pending.
            applyOverrides(*component, here, references);
            if (!templated)
                node->attach(std::move(component));
        }
    }
    if (auto list = j.find("children"); list != j.end()) {
        if (!list->is_array())
            throw ContentError(here + ": \"children\" must be a list");
        // Each child comes back with its own subtree complete before it is parented. Children
        // listed here join those that a template's clone brought along.
        for (const json& entry : *list)
            buildNode(entry, here, references)->setParent(node.get(), false);
    }
    return node;
}

// An empty path means `base` itself. The first reference that fails throws, leaving those before
// it assigned and those after it untouched.
void Content::resolve(Node& base, const std::vector<JsonFieldReader::PendingReference>& references) {
    for (const auto& ref : references) {
        Node* target = ref.path.empty() ? &base : base.find(ref.path);
        if (!target)
            throw ContentError(ref.where + ": no node at \"" + ref.path + "\"");
        if (ref.node)
            *ref.node = target->shared_from_this();
        if (ref.component && !ref.component->assignFrom(*target))
            throw ContentError(ref.where + ": node \"" + ref.path + "\" has no " +
                               ref.component->expectedType());
    }
}

void Content::overrideField(const std::string& type, const std::string& field, json value,
                            bool firstSceneOnly) {
    // Overrides are applied in the order they were added, so the later of two for the same field
    // wins. A cached template keeps the values it was built with, so an override must be added
    // before the templates it should reach are loaded.
    overrides_.push_back({type, field, std::move(value), firstSceneOnly});
}

void Content::applyOverrides(Component& component, const std::string& where,
                             std::vector<JsonFieldReader::PendingReference>& references) {
    for (const auto& o : overrides_) {
        if (component.typeName() != o.type)
            continue;
        // An object with a single key, such as {"speed": 2}: describe() offers the reader all the
        // component's fields, but only this one is found and changed.
        json object = {{o.field, o.value}};
        JsonFieldReader reader(
            object, where + " (override)", [this](const std::string& n) { return loadTemplate(n); },
            references);
        component.describe(reader);
    }
}

TemplateRef Content::loadTemplate(const std::string& name) {
    if (auto it = templates_.find(name); it != templates_.end())
        return it->second;
    checkTemplateName(name);
    return loadTemplate(name, readJson(templateFile(name)));
}

TemplateRef Content::loadTemplate(const std::string& name, const json& file) {
    // A template that is cached already wins, and `file` is then ignored.
    if (auto it = templates_.find(name); it != templates_.end())
        return it->second;
    checkTemplateName(name);
    // A name stays in loading_ until its template is finished. If A holds B and B holds A, the
    // second request for A finds it neither cached nor finished and throws here instead of
    // recursing without end.
    if (loading_.count(name))
        throw ContentError("template \"" + name + "\" contains itself");
    loading_.insert(name);
    // Removes the mark on every way out, exceptions included, so a template that failed can be
    // tried again. It is created after the check above, so the nested call that throws there
    // leaves the outer call's mark in place.
    struct Done {
        std::set<std::string>& set;
        const std::string& name;
        ~Done() { set.erase(name); }
    } done{loading_, name};

    std::vector<JsonFieldReader::PendingReference> references;
    auto root = buildNode(file, templateFile(name), references);
    // Resolved against the template's own root before it is cached, so a failure here caches
    // nothing.
    resolve(*root, references);
    TemplateRef ref(name, root);
    templates_[name] = ref;
    return ref;
}

bool Content::isTemplateName(const std::string& name) {
    // "blocks/Hexagon" passes; "", "/Hexagon" and anything containing "..", even "a..b", do not.
    // The test for empty comes first because front() needs a character.
    return !name.empty() && name.find("..") == std::string::npos && name.front() != '/';
}

void Content::checkTemplateName(const std::string& name) {
    if (!isTemplateName(name))
        throw ContentError("bad template name \"" + name + "\"");
}

void Content::buildScene(Scene& scene, std::string_view sceneName) {
    SceneBuild build(*this, scene, std::string(sceneName));
    while (!build.step()) {
    }
}

void Content::sceneBuilt() {
    // The remaining overrides stay for later scenes; components already built keep the values they
    // were given.
    std::erase_if(overrides_, [](const FieldOverride& o) { return o.firstSceneOnly; });
}

}  // namespace eng
