#pragma once
// A weak handle to a running tween (or sequence). The Tweens service owns the tween; the handle only
// refers to it, so it can be kept after the tween is over and asked safely. Every setter returns the
// handle for chaining and does nothing once the tween is gone. Set things up right after creating the
// tween, before its first frame.

#include <memory>

#include "engine/scene/Callback.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace eng {

class TweenHandle {
  public:
    TweenHandle() = default;
    explicit TweenHandle(std::weak_ptr<Tween> tween) : tween_(std::move(tween)) {}

    TweenHandle& ease(Ease ease);
    // Seconds of game time before the tween starts (once, not per loop).
    TweenHandle& delay(float seconds);
    // "From" mode: the target jumps to the value the tween was given and runs back to the value it has
    // now. Call it right after creating the tween.
    TweenHandle& from();
    // `count` loops (-1: endless). Restart starts each loop again; Yoyo runs every other loop backwards.
    TweenHandle& loops(int count, LoopType type = LoopType::Restart);
    // Called when the delay is over and the tween starts, after every frame's step, and when the last
    // loop ends. Never called once the callback's owner is removed; a tween whose node is removed ends
    // without its completion callback.
    TweenHandle& onStart(Callback<> callback);
    TweenHandle& onUpdate(Callback<> callback);
    TweenHandle& onComplete(Callback<> callback);

    // True while the tween runs (or waits for its delay); false once it completed, was killed or lost
    // its node. A tween inside a sequence is active while its sequence is.
    bool isActive() const;
    // Stops the tween where it is; with `complete`, first jumps to its end and fires its completion
    // callback. Ignored for tweens inside a sequence (kill the sequence).
    void kill(bool complete = false);

  private:
    friend class SequenceHandle;
    std::shared_ptr<Tween> lock() const { return tween_.lock(); }

    std::weak_ptr<Tween> tween_;
};

}  // namespace eng
