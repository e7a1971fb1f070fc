#pragma once
// A deferred routine: one wait, then one action. A component starts it (Component::startRoutine) and it
// runs under that component: when the component's node is removed or deactivated first, the routine
// ends without running its action.

#include <functional>

namespace eng {

enum class RoutineWait {
    Seconds,     // game time; resumes in the first frame after the time has passed, never in the same frame
    NextFrame,   // resumes in the next frame's routine step
    EndOfFrame,  // runs at the end of the current frame, after everything has updated and been drawn
};

struct Routine {
    RoutineWait wait = RoutineWait::NextFrame;
    double seconds = 0.0;
    std::function<void()> action;

    static Routine after(double seconds, std::function<void()> action) {
        return {RoutineWait::Seconds, seconds, std::move(action)};
    }
    static Routine nextFrame(std::function<void()> action) {
        return {RoutineWait::NextFrame, 0.0, std::move(action)};
    }
    static Routine endOfFrame(std::function<void()> action) {
        return {RoutineWait::EndOfFrame, 0.0, std::move(action)};
    }
};

}  // namespace eng
