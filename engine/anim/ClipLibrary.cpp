/*
 * Caches parsed clips by path so that a scene's animators share one read-only copy; an exception
 * while reading leaves the cache unchanged.
 */
#include "engine/anim/ClipLibrary.h"

#include "engine/scene/Engine.h"

namespace eng {

std::shared_ptr<const AnimationClip> ClipLibrary::load(const std::string& path) {
    auto it = clips_.find(path);
    if (it != clips_.end())
        return it->second;
    auto clip = std::make_shared<const AnimationClip>(
        AnimationClip::fromJson(scene_.engine().content().readJson(path), path));
    clips_.emplace(path, clip);
    return clip;
}

}  // namespace eng
