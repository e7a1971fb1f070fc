#include "engine/time/Clock.h"

#include <algorithm>

#include "engine/time/WallClock.h"

namespace eng {

namespace {
// A frame longer than this (a debugger stop, a slow disk) is cut, as game engines do, so physics-free
// movement never jumps across the planet.
constexpr double kMaxRealDelta = 0.1;
}  // namespace

Clock::Clock(double fixedDelta) : fixedDelta_(fixedDelta), lastWallSeconds_(wallSeconds()) {}

void Clock::advance() {
    ++frame_;
    if (paused_)
        ++pausedFrames_;
    if (fixedDelta_ > 0.0) {
        // Multiplied, not summed, so that ten frames of 0.1 s are exactly 1 s.
        gameTime_ = static_cast<double>(frame_) * fixedDelta_;
        worldTime_ = static_cast<double>(frame_ - pausedFrames_) * fixedDelta_;
        delta_ = paused_ ? 0.0 : fixedDelta_;
        return;
    }
    double now = wallSeconds();
    double elapsed = now - lastWallSeconds_;
    lastWallSeconds_ = now;
    double frame = frame_ == 1 ? 1.0 / 60.0 : std::min(elapsed, kMaxRealDelta);
    gameTime_ += frame;
    delta_ = paused_ ? 0.0 : frame;
    worldTime_ += delta_;
}

void Clock::resync() {
    lastWallSeconds_ = wallSeconds();
}

}  // namespace eng
