#pragma once
// The platform's input as the game reads it each frame: the touch list and the mouse.
// Positions are in screen pixels with the origin at the bottom-left corner, y up; the platform layer
// converts from its own coordinates once, at the edge.

#include <vector>

#include "engine/math/Math.h"

namespace eng {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position{0.0f};
    Vec2 deltaPosition{0.0f};  // movement since the previous frame, pixels
    TouchPhase phase = TouchPhase::Began;
};

class Input {
  public:
    // Touches of the current frame.
    std::vector<Touch> touches;
    // Mouse position (x, y, 0) in pixels.
    Vec3 mousePosition{0.0f};
    // On a touch screen the first finger down also drives the primary mouse button and the mouse
    // position (as phones' game engines do), so what reads the mouse works with a finger; this is that
    // finger while it does, or -1 when the mouse is a real one. A reader of both the touch list and the
    // mouse takes the finger once: from the touch list.
    int mouseFinger = -1;

    bool mouseButtonDown(int button) const { return valid(button) && down_[button]; }
    bool mouseButton(int button) const { return valid(button) && held_[button]; }
    bool mouseButtonUp(int button) const { return valid(button) && up_[button]; }

    // Platform side: press or release a button in the current frame.
    void pressMouse(int button) {
        if (!valid(button) || held_[button])
            return;
        held_[button] = true;
        down_[button] = true;
    }
    void releaseMouse(int button) {
        if (!valid(button) || !held_[button])
            return;
        held_[button] = false;
        up_[button] = true;
    }
    // Platform side: forget this frame's edges (call before feeding a new frame's events). Touches that
    // ended are dropped; the others become stationary until the platform reports a move.
    void beginFrame() {
        for (int b = 0; b < kButtons; ++b)
            down_[b] = up_[b] = false;
        if (!held_[0])
            mouseFinger = -1;
        std::vector<Touch> kept;
        for (Touch t : touches) {
            if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled)
                continue;
            t.phase = TouchPhase::Stationary;
            t.deltaPosition = Vec2(0.0f);
            kept.push_back(t);
        }
        touches = std::move(kept);
    }

  private:
    static constexpr int kButtons = 3;
    static bool valid(int button) { return button >= 0 && button < kButtons; }
    bool down_[kButtons] = {};
    bool held_[kButtons] = {};
    bool up_[kButtons] = {};
};

}  // namespace eng
