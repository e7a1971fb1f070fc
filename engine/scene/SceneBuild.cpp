/*
 * Turns a scene file's JSON into live nodes through stages that move forward from Read to Done,
 * one piece for each step() call. Nodes gather detached in topLevel_ while their open references
 * pile up in references_, and both are handed to the scene together after the last node is built.
 * next_ counts through the JSON array first, then through topLevel_.
 */
#include "engine/scene/SceneBuild.h"

#include <utility>

#include "engine/scene/Content.h"
#include "engine/scene/Scene.h"

namespace eng {

// file_ is derived from sceneName_ because the parameter has been moved from by then, so
// sceneName_ must stay declared before file_.
SceneBuild::SceneBuild(Content& content, Scene& scene, std::string sceneName)
    : content_(content),
      scene_(scene),
      sceneName_(std::move(sceneName)),
      file_(Content::sceneFile(sceneName_)) {}

bool SceneBuild::step() {
    switch (stage_) {
        case Stage::Read:
            // If this throws, stage_ is still Read and another step() reads the file again.
            readFile();
            stage_ = Stage::Nodes;
            return false;
        case Stage::Nodes: {
            const nlohmann::json& nodes = json_["nodes"];
            if (next_ < nodes.size()) {
                topLevel_.push_back(content_.buildNode(nodes[next_++], file_, references_));
                return false;
            }
            // Attaching takes a call of its own: a file with two nodes needs 1 read, 2 builds, 1
            // attach, 2 creations and 1 closing call, seven in all.
            attachAll();
            next_ = 0;
            stage_ = Stage::Components;
            return false;
        }
        case Stage::Components:
            if (next_ < topLevel_.size()) {
                scene_.createComponents(*topLevel_[next_++]);
                return false;
            }
            content_.sceneBuilt();
            stage_ = Stage::Done;
            return true;
        case Stage::Done:
            break;
    }
    return true;
}

void SceneBuild::readFile() {
    json_ = content_.readJson(file_);
    if (!json_.is_object() || !json_.contains("nodes") || !json_["nodes"].is_array())
        throw ContentError(file_ + ": a scene file is {\"nodes\": [...]}");
}

// References between top-level nodes are node paths from the scene's top, so every node is in place
// before any is resolved.
void SceneBuild::attachAll() {
    for (auto& node : topLevel_)
        scene_.attachTree(node);
    Content::resolve(scene_.root(), references_);
}

}  // namespace eng
