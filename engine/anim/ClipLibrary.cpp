/*
 * Caches parsed clips by path, so that animators asking for the same file share one immutable
 * clip.
 */
#include "engine/anim/ClipLibrary.h"

#include <string_view>

#include "engine/scene/Content.h"

namespace eng {

std::shared_ptr<const AnimationClip> ClipLibrary::load(const std::string& path) {
    auto it = clips_.find(path);
    if (it != clips_.end())
        return it->second;
    auto clip = std::make_shared<const AnimationClip>(AnimationClip::fromJson(content_.readJson(path), path));
    // Reached only after a successful parse, so a throw leaves nothing cached.
    clips_.emplace(path, clip);
    return clip;
}

bool ClipLibrary::mayNameClip(const std::string& text) {
    constexpr std::string_view kFolder = "clips/";
    constexpr std::string_view kExtension = ".json";
    // Strictly longer than 11 characters, so "clips/.json" fails for want of a name.
    return text.size() > kFolder.size() + kExtension.size() && text.size() < 200 &&
           text.starts_with(kFolder) && text.ends_with(kExtension) && text.find("..") == std::string::npos;
}

}  // namespace eng
