#pragma once
// A keyframe clip: tracks that move named nodes below an animator, and events at times in the clip.
// Clips are content files (content/clips/*.json):
//
//   { "name": "Dig", "length": 0.8, "loop": true,
//     "tracks": [ { "node": "Body/RightArm", "property": "rotation", "interpolation": "smooth",
//                   "keys": [ { "time": 0, "value": [0, 0, 0] }, { "time": 0.4, "value": [-70, 0, 0] },
//                             { "time": 0.8, "value": [0, 0, 0] } ] } ],
//     "events": [ { "time": 0.4, "name": "OnPickaxeHit" },
//                 { "time": 0.1, "name": "playSound", "argument": "pickaxe_hit" } ] }
//
// "node" is a path below the animator's node ("" or absent: the animator's node itself). "property" is
// "position", "rotation" or "scale"; a rotation value is [x, y, z] euler degrees or a quaternion
// [x, y, z, w] (one kind per track), a scale value may be one number. "interpolation" is "linear" (the
// default) or "smooth". "loop" defaults to false, "name" to the file's name. Key times ascend; event
// times lie within [0, length].

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/AnimationEvent.h"
#include "engine/anim/AnimationTrack.h"

namespace eng {

class AnimationClip {
  public:
    std::string name;
    float length = 1.0f;  // seconds of one pass, > 0
    bool loop = false;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events;  // in time order (equal times keep the file's order)

    // Builds a clip from its JSON form. `where` names the source in error messages. Throws ContentError.
    static AnimationClip fromJson(const nlohmann::json& clip, const std::string& where);
    // Reads a clip file. Throws ContentError.
    static AnimationClip load(const std::string& file);
};

}  // namespace eng
