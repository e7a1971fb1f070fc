#pragma once
// A moment marked in a clip: when the playhead reaches `time`, the animator hands the event to the
// receivers on its target node (see AnimationEventReceiver).

#include <string>

namespace eng {

struct AnimationEvent {
    float time = 0.0f;     // seconds from the start of the clip's pass, within [0, length]
    std::string name;      // the operation the receivers are asked to run, e.g. "OnPickaxeHit"
    std::string argument;  // optional text for operations that take one (a sound's name, say)
};

}  // namespace eng
