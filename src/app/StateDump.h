#pragma once
// The state dump: one JSON object describing a run when it ends, for tests, tools and people.
//   {"frame", "gameTime", "renderer": {"drawCalls", "triangles", "instances"}, "log": [...], "nodes": [...]}

#include <nlohmann/json.hpp>
#include <string>

namespace eng {
class Engine;
}

namespace game {

struct RendererFigures {
    long long drawCalls = 0;
    long long triangles = 0;
    long long instances = 0;
};

nlohmann::json stateDump(eng::Engine& engine, const RendererFigures& renderer);
bool writeStateDump(const std::string& path, eng::Engine& engine, const RendererFigures& renderer);

}  // namespace game
