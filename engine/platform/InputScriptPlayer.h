#pragma once
// Plays an input script into the engine's input state, exactly as the platform would report it: lines
// without a finger drive the primary mouse button, lines with one drive that finger's touch.
//
// Call advance() once per frame, right after the clock advances and after the frame's input edges were
// forgotten (Input::beginFrame, which the platform layer calls before it feeds its own events; headless
// runs call it themselves), with the frame's game time.
//
// A command runs in the first frame whose game time has reached its time. A pointer (the mouse or one
// finger) changes at most once per frame, and the mouse is busy until a tap has released or a drag has
// ended; a command that would break either rule waits for a later frame, and the commands after it wait
// with it, so the script's order is kept.

#include <functional>
#include <optional>
#include <set>
#include <string>

#include "engine/math/Math.h"
#include "engine/platform/Input.h"
#include "engine/platform/InputScript.h"

namespace eng {

class InputScriptPlayer {
  public:
    explicit InputScriptPlayer(InputScript script);

    // `click NAME`: presses and releases the UI button named NAME (the UI toolkit provides it).
    std::function<void(const std::string&)> onClick;
    // `tap-world`: where the main camera sees a world point, in screen pixels; nullopt when it does not.
    std::function<std::optional<Vec2>(Vec3)> worldToScreen;

    void advance(Input& input, double gameTime);
    // A tap or a drag to run after everything queued so far (see InputScript::appendGesture).
    void appendGesture(InputCommand command) { script_.appendGesture(std::move(command)); }

    // A `quit` line was reached: the run should end after this frame.
    bool quitRequested() const { return quit_; }
    // Every command has run and no tap or drag is still under way.
    bool finished() const;

  private:
    struct MouseGesture {
        bool drag = false;
        Vec2 from{0.0f};
        Vec2 to{0.0f};
        double startTime = 0.0;
        double duration = 0.0;
    };

    void continueGesture(Input& input, double gameTime);
    bool canRunNow(const InputCommand& command) const;
    void run(const InputCommand& command, Input& input, double gameTime);
    void feedMouse(const InputCommand& command, Input& input);
    void feedFinger(const InputCommand& command, Input& input);
    void startTap(Vec2 position, Input& input);
    void startDrag(const InputCommand& command, Input& input, double gameTime);
    void tapWorld(const InputCommand& command, Input& input);
    void click(const InputCommand& command);

    InputScript script_;
    size_t next_ = 0;
    std::optional<MouseGesture> gesture_;
    std::set<int> changedThisFrame_;  // pointers: InputCommand::kMouse or finger ids
    bool quit_ = false;
};

}  // namespace eng
