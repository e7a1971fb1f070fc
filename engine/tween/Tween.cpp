/*
 * Turns a time into one step of a tween. goTo() does the work: advance() gives it the elapsed time
 * plus the frame, a sequence gives it the time since the tween's place on the timeline, and
 * kill(true) gives it the end. It waits out the delay, finds the loop and the position in it, and
 * passes that to applyPosition(). Callbacks may kill the tween or remove its node, so stopped() is
 * asked before going on.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// Timing sums frame durations; this keeps ten frames of 0.1 s at least one second long.
constexpr double kTimeEpsilon = 1e-7;

// Marks a tween as inside goTo() for as long as the step runs, so that its own callbacks cannot
// re-enter it.
class SteppingScope {
  public:
    explicit SteppingScope(bool& flag) : flag_(flag) { flag_ = true; }
    // Runs on each early return of goTo() too, so the next step is not refused.
    ~SteppingScope() { flag_ = false; }
    SteppingScope(const SteppingScope&) = delete;
    SteppingScope& operator=(const SteppingScope&) = delete;

  private:
    bool& flag_;
};

}  // namespace

Tween::Tween(TweenOwner owner, float duration, Ease ease)
    : owner_(std::move(owner)), duration_(std::max(0.0, static_cast<double>(duration))), ease_(ease) {}

void Tween::setDelay(float seconds) {
    delay_ = std::max(0.0, static_cast<double>(seconds));
}

void Tween::setLoops(int count, LoopType type) {
    // Any negative count means endless, and 0 becomes 1.
    loops_ = count < 0 ? -1 : std::max(1, count);
    loopType_ = type;
}

bool Tween::isActive() const {
    if (nested_) {
        auto parent = parent_.lock();
        return parent && parent->isActive();
    }
    return !isDone() && targetsAlive();
}

int Tween::effectiveLoops() const {
    // An endless tween would never finish inside a sequence, so it plays the single loop that
    // fullDuration() counted for it.
    return nested_ && loops_ < 0 ? 1 : loops_;
}

double Tween::fullDuration() const {
    return delay_ + duration_ * std::max(1, loops_);
}

void Tween::nestIn(const std::shared_ptr<Tween>& parent) {
    nested_ = true;
    parent_ = parent;
}

void Tween::goTo(double time) {
    if (killed_ || stepping_)
        return;
    if (!targetsAlive()) {
        killed_ = true;
        return;
    }
    SteppingScope scope(stepping_);
    elapsed_ = time;
    if (!started_) {
        if (time + kTimeEpsilon < delay_)
            return;
        // Never cleared, so a nested tween that is rewound keeps the start value it read in
        // begin().
        started_ = true;
        begin();
        onStart_();
        if (stopped())
            return;
    }

    double active = std::max(0.0, time - delay_);
    int loops = effectiveLoops();
    int64_t loop = 0;
    double position = 1.0;
    bool finished = false;
    // Handled apart because the position below divides by the duration.
    if (duration_ <= 0.0) {
        loop = loops < 0 ? 0 : loops - 1;
        finished = loops >= 0;
    } else if (loops >= 0 && active + kTimeEpsilon >= duration_ * loops) {
        loop = loops - 1;
        finished = true;
    } else {
        loop = static_cast<int64_t>(std::floor((active + kTimeEpsilon) / duration_));
        // With loops of 0.5 s, an active time of 0.49999999 already counts as loop 1; the slightly
        // negative position is clamped to 0.
        position = std::clamp((active - static_cast<double>(loop) * duration_) / duration_, 0.0, 1.0);
    }

    if (loop_ >= 0 && loop > loop_) {
        leaveLoop();
        if (stopped())
            return;
    }
    loop_ = loop;
    // In a Yoyo of two loops the last one is loop 1, so position 1 becomes 0 and the tween ends on
    // its start value.
    applyPosition(runsForward(loop) ? position : 1.0 - position);
    if (stopped())
        return;
    onUpdate_();
    if (stopped())
        return;

    bool wasAtEnd = atEnd_;
    atEnd_ = finished;
    if (finished && !wasAtEnd) {
        // A nested tween is not marked complete, as its sequence may rewind it and play it to the
        // end again.
        if (!nested_)
            completed_ = true;
        onComplete_();
    }
}

void Tween::leaveLoop() {
    // The loop being left is shown at its end first, so nothing inside it is skipped.
    applyPosition(runsForward(loop_) ? 1.0 : 0.0);
    if (loopType_ == LoopType::Restart && !stopped())
        restartLoop();
}

void Tween::kill(bool complete) {
    if (isDone() || nested_)
        return;
    if (complete && !stepping_ && targetsAlive()) {
        // Makes the current loop the last: in loop 2 the count becomes 3, and before the first
        // step it becomes 1.
        if (loops_ < 0)
            loops_ = static_cast<int>(std::max<int64_t>(0, loop_) + 1);
        goTo(std::max(elapsed_, fullDuration()));
    }
    killed_ = true;
}

}  // namespace eng
