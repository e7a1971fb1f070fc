#pragma once
// Runs the game as the command line asks: builds the engine with every component type, loads the scene,
// steps frames (in a window, or headless), and writes the dump and the screenshot at the end.

#include "app/CommandLine.h"

namespace game {

// Returns the process exit code: 0 on success, 1 when the content or a file fails, 2 for bad input.
int runGame(const Options& options);

}  // namespace game
