#pragma once
// How a component takes animation events: it derives from this interface besides its component base.
// When an event of a playing clip is reached, the animator calls onAnimationEvent on every enabled
// component of its target node that implements it, in the node's component order. A receiver looks at
// the event's name and ignores the names it does not know; that keeps the binding explicit in code
// (a switch on names, usually in one relay component) rather than a lookup of methods by name.

#include "engine/anim/AnimationEvent.h"

namespace eng {

class AnimationEventReceiver {
  public:
    virtual ~AnimationEventReceiver() = default;
    virtual void onAnimationEvent(const AnimationEvent& event) = 0;
};

}  // namespace eng
