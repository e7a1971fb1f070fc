/*
 * Turns the live scene into one JSON tree and writes it as text. The scene walk is recursive: a
 * node's entry holds its children's entries, and components supply their own fields through a
 * writer. Building the JSON and saving it are separate, so callers can use the object without a
 * file.
 */
#include "app/StateDump.h"

#include "engine/platform/DataDirectory.h"
#include "engine/platform/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/JsonFields.h"

namespace game {

using nlohmann::json;

namespace {

json vector(const eng::Vec3& v) {
    return json::array({v.x, v.y, v.z});
}

json nodeDump(eng::Node& node) {
    json components = json::array();
    for (const auto& component : node.components()) {
        json fields = json::object();
        eng::JsonFieldWriter writer(fields);
        component->describe(writer);
        components.push_back({{"type", std::string(component->typeName())}, {"fields", std::move(fields)}});
    }
    json children = json::array();
    for (const auto& child : node.children())
        children.push_back(nodeDump(*child));
    // Stored as x, y, z, w; readers must keep that order.
    eng::Quat r = node.rotation();
    // Scale is the node's local one, and active takes its ancestors into account.
    return {{"path", node.path()},
            {"active", node.activeInHierarchy()},
            {"position", vector(node.position())},
            {"rotation", json::array({r.x, r.y, r.z, r.w})},
            {"scale", vector(node.localScale())},
            {"components", std::move(components)},
            {"children", std::move(children)}};
}

}  // namespace

json stateDump(eng::Engine& engine, const RendererFigures& renderer) {
    json log = json::array();
    // Any level other than Info is written as "error".
    for (const auto& line : eng::Log::lines())
        log.push_back({{"level", line.level == eng::LogLevel::Info ? "info" : "error"}, {"text", line.text}});
    // The root gets no entry itself; its children form the top level.
    json nodes = json::array();
    for (const auto& node : engine.scene().root().children())
        nodes.push_back(nodeDump(*node));
    return {{"frame", engine.clock().frameCount()},
            {"gameTime", engine.clock().time()},
            {"renderer",
             {{"drawCalls", renderer.drawCalls},
              {"triangles", renderer.triangles},
              {"instances", renderer.instances}}},
            {"log", std::move(log)},
            {"nodes", std::move(nodes)}};
}

bool writeStateDump(const std::string& path, eng::Engine& engine, const RendererFigures& renderer) {
    // Indents by one space per level; the result reports whether the write succeeded.
    return eng::DataDirectory::writeAllText(path, stateDump(engine, renderer).dump(1) + "\n");
}

}  // namespace game
