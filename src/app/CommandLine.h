#pragma once
// The command line of the corebreaker binary: what people, tests and tools can ask of a run.

#include <optional>
#include <string>
#include <vector>

#include "engine/math/Math.h"

namespace game {

struct Options {
    std::string dataDir;
    std::string contentDir;  // empty: beside the program
    bool headless = false;
    int frames = -1;  // < 0: until the player quits
    double dt = 0.0;  // 0: real time
    std::optional<eng::Vec2> size;
    std::string inputScript;
    std::string screenshot;
    std::string dump;
    std::string scene = "Main";
    bool autoplay = false;
    int levels = -1;
    std::optional<unsigned> seed;
    bool resetData = false;
    bool noPlayer = false;
    bool drillMode = false;
    std::string logFile;
    int msaa = -1;         // samples per pixel; < 0: chosen for the device
    int pace = 0;          // frames per second to wait out, as a display paces them; 0: frames back to back
    bool drawAll = false;  // no culling of what cannot be seen

    // `corebreaker layout NAME`
    std::string layoutName;
    bool layoutCommand = false;
    bool help = false;
};

struct ParseResult {
    Options options;
    std::string error;  // empty when the command line is good
};

ParseResult parseCommandLine(const std::vector<std::string>& args);
std::string usageText();

}  // namespace game
