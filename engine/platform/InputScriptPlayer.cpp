/*
 * Feeds scripted commands into an Input one frame at a time. advance() first moves on a tap or
 * drag already under way, then runs due commands in order until one is not due, has to wait for
 * its pointer, or asks to quit. Taps and drags press the mouse in the frame they start and leave a
 * gesture behind, which later calls finish. changedThisFrame_ records the pointers already used,
 * so a press and its release fall in different frames.
 */
#include "engine/platform/InputScriptPlayer.h"

#include <algorithm>
#include <cstdio>

#include "engine/platform/Log.h"

namespace eng {

namespace {

using Kind = InputCommand::Kind;

constexpr int kPrimaryButton = 0;
// Game time is summed or multiplied from the frame duration; a command at 0.5 s must not miss the frame
// whose time came out a hair below it.
constexpr double kTimeSlack = 1e-6;

// Must differ from InputCommand::kMouse and from the finger ids, since canRunNow() and run()
// compare pointers with it.
constexpr int kNoPointer = -2;  // commands that press nothing

int pointerOf(const InputCommand& c) {
    switch (c.kind) {
        case Kind::Down:
        case Kind::Move:
        case Kind::Up:
            return c.finger;
        case Kind::Tap:
        case Kind::Drag:
        case Kind::TapWorld:
            return InputCommand::kMouse;
        case Kind::Click:
        case Kind::Quit:
            break;
    }
    return kNoPointer;
}

// The result points into input.touches, so use it before touches are added or removed; null when
// the finger has no touch.
Touch* findTouch(Input& input, int finger) {
    auto it = std::find_if(input.touches.begin(), input.touches.end(),
                           [finger](const Touch& t) { return t.fingerId == finger; });
    return it == input.touches.end() ? nullptr : &*it;
}

void moveMouse(Input& input, Vec2 position) {
    input.mousePosition = Vec3(position, 0.0f);
}

std::string describePoint(Vec3 p) {
    char text[96];
    std::snprintf(text, sizeof text, "(%g, %g, %g)", p.x, p.y, p.z);
    return text;
}

}  // namespace

InputScriptPlayer::InputScriptPlayer(InputScript script) : script_(std::move(script)) {}

bool InputScriptPlayer::finished() const {
    // A tap as the last command leaves next_ at the end with its release still to come, hence the
    // gesture test.
    return next_ >= script_.commands().size() && !gesture_;
}

void InputScriptPlayer::advance(Input& input, double gameTime) {
    changedThisFrame_.clear();
    // Goes before the commands and counts as the mouse's change for this frame: a tap pressed in
    // frame 10 is released in frame 11, and the next mouse command runs in frame 12 at the
    // earliest.
    if (gesture_)
        continueGesture(input, gameTime);
    const auto& commands = script_.commands();
    while (!quit_ && next_ < commands.size()) {
        const InputCommand& command = commands[next_];
        // With a command at 0.5 and a frame at 0.4999999, the limit is 0.5000009, so the command
        // runs.
        if (command.time > gameTime + kTimeSlack || !canRunNow(command))
            break;
        run(command, input, gameTime);
        ++next_;
    }
}

void InputScriptPlayer::continueGesture(Input& input, double gameTime) {
    changedThisFrame_.insert(InputCommand::kMouse);
    MouseGesture& g = *gesture_;
    // A tap has no duration: the first frame after its press releases it, where the press left the
    // mouse.
    if (!g.drag) {
        input.releaseMouse(kPrimaryButton);
        gesture_.reset();
        return;
    }
    double progress = (gameTime - g.startTime) / g.duration;
    // The slack is divided by the duration to turn seconds into progress. A 0.5 s drag seen after
    // 0.4999995 s has progress 0.999999 plus 0.000002, so it ends now, exactly on its target.
    if (progress + kTimeSlack / g.duration >= 1.0) {
        moveMouse(input, g.to);
        input.releaseMouse(kPrimaryButton);
        gesture_.reset();
        return;
    }
    moveMouse(input, g.from + (g.to - g.from) * static_cast<float>(progress));
}

bool InputScriptPlayer::canRunNow(const InputCommand& command) const {
    int pointer = pointerOf(command);
    if (pointer == kNoPointer)
        return true;
    if (pointer == InputCommand::kMouse && gesture_)
        return false;
    return !changedThisFrame_.count(pointer);
}

void InputScriptPlayer::run(const InputCommand& command, Input& input, double gameTime) {
    int pointer = pointerOf(command);
    // Recorded before the command runs, so a world tap that finds no screen point still uses up
    // the mouse for this frame.
    if (pointer != kNoPointer)
        changedThisFrame_.insert(pointer);
    switch (command.kind) {
        case Kind::Down:
        case Kind::Move:
        case Kind::Up:
            if (command.finger == InputCommand::kMouse)
                feedMouse(command, input);
            else
                feedFinger(command, input);
            break;
        case Kind::Tap:
            startTap(command.position, input);
            break;
        case Kind::Drag:
            startDrag(command, input, gameTime);
            break;
        case Kind::TapWorld:
            tapWorld(command, input);
            break;
        case Kind::Click:
            click(command);
            break;
        case Kind::Quit:
            quit_ = true;
            break;
    }
}

void InputScriptPlayer::feedMouse(const InputCommand& command, Input& input) {
    moveMouse(input, command.position);
    if (command.kind == Kind::Down)
        input.pressMouse(kPrimaryButton);
    else if (command.kind == Kind::Up)
        input.releaseMouse(kPrimaryButton);
}

void InputScriptPlayer::feedFinger(const InputCommand& command, Input& input) {
    if (command.kind == Kind::Down) {
        input.touches.push_back({command.finger, command.position, Vec2(0.0f), TouchPhase::Began});
        return;
    }
    Touch* touch = findTouch(input, command.finger);
    if (!touch)
        return;
    // Must come before the position is overwritten, or the difference would be zero.
    touch->deltaPosition += command.position - touch->position;
    touch->position = command.position;
    touch->phase = command.kind == Kind::Up ? TouchPhase::Ended : TouchPhase::Moved;
}

void InputScriptPlayer::startTap(Vec2 position, Input& input) {
    moveMouse(input, position);
    input.pressMouse(kPrimaryButton);
    gesture_ = MouseGesture{};
}

void InputScriptPlayer::startDrag(const InputCommand& command, Input& input, double gameTime) {
    moveMouse(input, command.position);
    input.pressMouse(kPrimaryButton);
    // Starts from this frame's time, not command.time, so a drag that had to wait still takes its
    // full duration.
    gesture_ = MouseGesture{true, command.position, command.end, gameTime, command.duration};
}

void InputScriptPlayer::tapWorld(const InputCommand& command, Input& input) {
    // An unset worldToScreen counts as a point out of view: the line is logged, nothing is pressed
    // and the script goes on.
    std::optional<Vec2> screen = worldToScreen ? worldToScreen(command.world) : std::nullopt;
    if (!screen) {
        Log::error("Input script line " + std::to_string(command.line) + ": the camera does not see " +
                   describePoint(command.world));
        return;
    }
    startTap(*screen, input);
}

void InputScriptPlayer::click(const InputCommand& command) {
    if (!onClick) {
        Log::error("Input script line " + std::to_string(command.line) + ": no UI to click \"" +
                   command.name + "\"");
        return;
    }
    onClick(command.name);
}

}  // namespace eng
