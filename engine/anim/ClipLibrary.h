#pragma once
// The clips of one scene, each read once from content however many animators play it.

#include <map>
#include <memory>
#include <string>

#include "engine/anim/AnimationClip.h"
#include "engine/scene/SceneService.h"

namespace eng {

class Scene;

class ClipLibrary : public SceneService {
  public:
    explicit ClipLibrary(Scene& scene) : scene_(scene) {}

    // The clip in the content file `path` (relative to the content folder, e.g. "clips/miner/Dig.json").
    // Throws ContentError; a failed file is tried again on the next call.
    std::shared_ptr<const AnimationClip> load(const std::string& path);

  private:
    Scene& scene_;
    std::map<std::string, std::shared_ptr<const AnimationClip>> clips_;
};

}  // namespace eng
