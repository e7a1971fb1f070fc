#pragma once
// The engine's clocks: the frame's duration, game time and real time since start-up.
// With a fixed frame duration (tests, --dt) all three advance by exactly that much per frame, so the same
// inputs give the same frames; otherwise they follow the wall clock.

#include <chrono>
#include <cstdint>

namespace eng {

class Clock {
  public:
    // `fixedDelta` > 0: the virtual clock; 0: real time.
    explicit Clock(double fixedDelta = 0.0);

    // Starts the next frame.
    void advance();
    // Forgets the wall-clock time spent while the game was paused, so the next frame does not jump.
    void resync();

    float deltaTime() const { return static_cast<float>(delta_); }
    // Game time in seconds since start-up (double so long runs keep their precision).
    double time() const { return gameTime_; }
    double realtimeSinceStartup() const { return realTime_; }
    uint64_t frameCount() const { return frame_; }
    bool isVirtual() const { return fixedDelta_ > 0.0; }

  private:
    using WallClock = std::chrono::steady_clock;

    double fixedDelta_;
    double delta_ = 0.0;
    double gameTime_ = 0.0;
    double realTime_ = 0.0;
    uint64_t frame_ = 0;
    WallClock::time_point start_;
    WallClock::time_point last_;
};

}  // namespace eng
