#pragma once
// The engine's clocks: the frame's duration, game time and real time since start-up.
// With a fixed frame duration (tests, --dt) all three advance by exactly that much per frame, so the same
// inputs give the same frames; otherwise they follow the wall clock.
//
// A paused game keeps making frames (its overlay must still draw and take presses) while its world holds
// still: the frame's duration reads 0 and world time and real time stand, so routines, removals, tweens,
// animations and effects wait. Game time runs on, so what paces itself by frames from outside the world
// (input scripts, the bot) can still press the button that resumes it.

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
    // Holds the world still from the next frame on (see above), or lets it go on.
    void setPaused(bool paused) { paused_ = paused; }
    bool paused() const { return paused_; }

    // 0 while paused.
    float deltaTime() const { return static_cast<float>(delta_); }
    // Game time in seconds since start-up, paused frames included (double so long runs keep their
    // precision).
    double time() const { return gameTime_; }
    // Game time less the paused frames: what the world's waits count.
    double worldTime() const { return worldTime_; }
    double realtimeSinceStartup() const { return worldTime_; }
    uint64_t frameCount() const { return frame_; }

  private:
    double fixedDelta_;
    double delta_ = 0.0;
    double gameTime_ = 0.0;
    double worldTime_ = 0.0;
    uint64_t frame_ = 0;
    uint64_t pausedFrames_ = 0;
    bool paused_ = false;
    double lastWallSeconds_;
};

}  // namespace eng
