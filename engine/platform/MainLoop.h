#pragma once
// Drives a program's frames the way its platform wants them: natively a plain loop, in a browser one
// frame per animation frame (the browser cannot run a loop of its own; its page would freeze).

#include <functional>

namespace eng {

enum class LoopStep {
    Next,  // a frame was made; make the next one
    Busy,  // work that shows nothing (loading): in a browser the next call comes as soon as the page has
           // had its turn, not at the display's next frame; natively as Next
    Idle,  // nothing to do for now (a window in the background): natively the loop sleeps a little
    Stop,  // the run is over
};

// Calls `frame` until it returns Stop, then `finish`, whose result is the program's exit code.
// Natively this returns that code. In the browser it returns at once with 0 and main() must return
// at once too: the frames and `finish` run later, from the browser's animation frames, so everything
// they use must be owned by the two functions (not by main()'s stack). The page hears the exit code
// through Module.onGameExit(code) when it defines one.
int runMainLoop(std::function<LoopStep()> frame, std::function<int()> finish);

}  // namespace eng
