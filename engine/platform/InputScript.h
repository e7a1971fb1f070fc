#pragma once
// Input scripts: touches and clicks at given times, for automation and tests. One command a line:
//
//   T down X Y [FINGER]        press (the primary mouse button, or finger FINGER)
//   T move X Y [FINGER]        move (a mouse move needs no press: the mouse may hover)
//   T up X Y [FINGER]          release
//   T tap X Y                  mouse press, release on the next frame
//   T drag X0 Y0 X1 Y1 SECONDS mouse press at X0 Y0, a move every frame on the way, release at X1 Y1
//   T click NAME               press and release the UI button named NAME
//   T tap-world X Y Z          a tap where the main camera sees the world point
//   T quit                     end the run
//
// T is game time in seconds from the start of the run, never earlier than the line before; positions are
// screen pixels from the bottom-left corner. `#` starts a comment. A line that is malformed, or that
// presses a pointer already down or moves or releases one that is not, is refused with its line number.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"

namespace eng {

struct InputCommand {
    enum class Kind { Down, Move, Up, Tap, Drag, Click, TapWorld, Quit };
    static constexpr int kMouse = -1;

    int line = 0;
    double time = 0.0;
    Kind kind = Kind::Quit;
    int finger = kMouse;    // down, move, up
    Vec2 position{0.0f};    // down, move, up, tap; where a drag starts
    Vec2 end{0.0f};         // where a drag ends
    double duration = 0.0;  // a drag's length in seconds
    std::string name;       // click
    Vec3 world{0.0f};       // tap-world
};

// what() reads "line N: what is wrong" (just "what is wrong" when no line is to blame).
class InputScriptError : public std::runtime_error {
  public:
    InputScriptError(int line, const std::string& problem);
    int line() const { return line_; }

  private:
    int line_;
};

class InputScript {
  public:
    // Throws InputScriptError.
    static InputScript parse(std::string_view text);
    // Refuses a folder and a text longer than kMaxBytes, each with a clear message.
    static InputScript load(const std::string& path);
    static constexpr size_t kMaxBytes = 4 * 1024 * 1024;

    const std::vector<InputCommand>& commands() const { return commands_; }
    // Adds a self-contained mouse gesture (a tap or a drag) at the end; a player playing this script
    // runs it in its turn. For players that decide as they go, such as a bot.
    void appendGesture(InputCommand command);

  private:
    std::vector<InputCommand> commands_;
};

}  // namespace eng
