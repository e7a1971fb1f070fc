#pragma once
// The game's clips, each read once from content however many animators and scenes play it: reading one
// is the parse of a JSON file, several milliseconds on a slow phone, which a scene loaded again for the
// next level would otherwise pay again in the frames where its animators first play each state.

#include <map>
#include <memory>
#include <string>

#include "engine/anim/AnimationClip.h"

namespace eng {

class Content;

class ClipLibrary {
  public:
    explicit ClipLibrary(const Content& content) : content_(content) {}

    // The clip in the content file `path` (relative to the content folder, e.g. "clips/miner/Dig.json").
    // Throws ContentError; a failed file is tried again on the next call.
    std::shared_ptr<const AnimationClip> load(const std::string& path);
    bool has(const std::string& path) const { return clips_.count(path) != 0; }

    // Whether `text` has the form of a clip's file, one that load() may be asked for.
    static bool mayNameClip(const std::string& text);

  private:
    const Content& content_;
    std::map<std::string, std::shared_ptr<const AnimationClip>> clips_;
};

}  // namespace eng
