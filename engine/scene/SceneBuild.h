#pragma once
// Builds a scene file's nodes into a scene a piece at a time: each step() builds one of the file's
// top-level nodes, or creates the components of one, so that a host with a frame to keep gets the
// thread back between them. The pieces run in the order Content::buildScene runs them in one go (every
// node built and attached, references resolved, then the components created in file order), so the
// scene comes out the same.
//
//   eng::SceneBuild build(content, scene, "Main");
//   while (!build.step()) { ... hand the frame back ... }

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/JsonFields.h"

namespace eng {

class Content;
class Node;
class Scene;

class SceneBuild {
  public:
    SceneBuild(Content& content, Scene& scene, std::string sceneName);

    // One piece; true once the scene is built (later calls do nothing and say true). Throws
    // ContentError as Content::buildScene does.
    bool step();

  private:
    void readFile();
    void attachAll();

    Content& content_;
    Scene& scene_;
    std::string sceneName_;
    std::string file_;
    enum class Stage { Read, Nodes, Components, Done } stage_ = Stage::Read;
    nlohmann::json json_;
    size_t next_ = 0;
    std::vector<JsonFieldReader::PendingReference> references_;
    std::vector<std::shared_ptr<Node>> topLevel_;
};

}  // namespace eng
