#pragma once
// The run-time state of one tween: timing (delay, duration, loops), easing, callbacks and the owner it
// answers to. Subclasses say what a position through one loop means (a value, a shake, a sequence).
// Game code never holds a Tween; it holds a TweenHandle (weak), and the Tweens service owns the tween.
//
// Time runs from the tween's creation: first the delay, then the loops one after another. goTo(time)
// puts the tween where it belongs at `time`, firing the callbacks it passes: start when the delay is
// over, update after every step, complete when the last loop ends.

#include <cstdint>
#include <memory>

#include "engine/scene/Callback.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenOwner.h"

namespace eng {

enum class LoopType {
    Restart,  // every loop starts again from the start value
    Yoyo,     // every other loop runs backwards, from the end value to the start value
};

class Tween : public std::enable_shared_from_this<Tween> {
  public:
    Tween(TweenOwner owner, float duration, Ease ease);
    virtual ~Tween() = default;
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    // Settings; they take effect when set before the tween starts.
    virtual void setEase(Ease ease) { ease_ = ease; }
    void setDelay(float seconds);
    void setLoops(int count, LoopType type);
    void setOnStart(Callback<> callback) { onStart_ = std::move(callback); }
    void setOnUpdate(Callback<> callback) { onUpdate_ = std::move(callback); }
    void setOnComplete(Callback<> callback) { onComplete_ = std::move(callback); }
    // Swaps the ends: the tween jumps to the value it was given and runs back to the current one.
    virtual void useFromMode() {}

    // Running: neither complete nor killed, and every node it acts on still in the scene.
    bool isActive() const;
    bool isDone() const { return killed_ || completed_; }
    bool hasStarted() const { return started_; }
    virtual bool targetsAlive() const { return owner_.alive(); }

    // Delay plus every loop; an endless tween inside a sequence counts one loop.
    double fullDuration() const;
    double delay() const { return delay_; }

    // A tween inside a sequence is driven by it and controlled only through it.
    bool isNested() const { return nested_; }
    void nestIn(const std::shared_ptr<Tween>& parent);

    void advance(double dt) { goTo(elapsed_ + dt); }
    void goTo(double time);
    // Stops the tween; with `complete` it first jumps to its end (the end of the current loop when the
    // loops are endless) and fires its completion callback.
    void kill(bool complete);
    // Stops without a trace: no callbacks, no more writes.
    void drop() { killed_ = true; }

  protected:
    // Called once when the delay is over, before the first step (start values are read here).
    virtual void begin() {}
    // Shows the tween at `position` through one loop, 0 = start, 1 = end (before easing).
    virtual void applyPosition(double position) = 0;
    // Called when a Restart loop begins again, after the previous loop was shown at its end.
    virtual void restartLoop() {}

    float eased(float position) const { return easeAt(ease_, position); }
    double duration() const { return duration_; }
    void setDuration(double seconds) { duration_ = seconds; }

  private:
    int effectiveLoops() const;
    bool runsForward(int64_t loop) const { return loopType_ == LoopType::Restart || loop % 2 == 0; }
    void leaveLoop();
    bool stopped() const { return killed_ || !targetsAlive(); }

    TweenOwner owner_;
    double duration_;
    Ease ease_;
    double delay_ = 0.0;
    int loops_ = 1;  // < 0: endless
    LoopType loopType_ = LoopType::Restart;
    Callback<> onStart_;
    Callback<> onUpdate_;
    Callback<> onComplete_;

    double elapsed_ = 0.0;
    int64_t loop_ = -1;  // the loop shown last; -1 before the first step
    bool started_ = false;
    bool atEnd_ = false;  // shown at the end of its last loop (a nested tween may be rewound from there)
    bool completed_ = false;
    bool killed_ = false;
    bool stepping_ = false;
    bool nested_ = false;
    std::weak_ptr<Tween> parent_;
};

}  // namespace eng
