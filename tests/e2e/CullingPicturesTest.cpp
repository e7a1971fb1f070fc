// Leaving out what nothing can see must not change a picture: the real binary takes each of the README's
// pictures, and level 12 intact, in its deepest crater, shaking and won, once as the game draws
// it and once with every block drawn (--draw-all), and the two must match. ("Gl" in the suite name: the
// binary opens an off-screen GL window, so sanitizer runs skip its leak check, as for the renderer.)

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TestEngine.h"
#include "e2e/BinaryRun.h"
#include "engine/render/Image.h"

namespace e2e {
namespace {

// Colour steps a pixel may differ by (rounding, blending order) and the share of pixels that may differ
// by more.
constexpr int kChannelSlack = 16;
constexpr double kDifferingShare = 0.0005;

struct Picture {
    const char* name;
    const char* script;  // under docs/; empty: the bot plays level 12
    int frames;
    const char* size;
};

void PrintTo(const Picture& picture, std::ostream* out) {
    *out << picture.name;
}

// The README's pictures (as scripts/pictures takes them) and level 12 as the bot plays it: the planet
// whole, the crater down to the core just before the core breaks, the blocks shaking, and the victory.
const Picture kPictures[] = {
    {"play", "first-level.txt", 28, "540x960"},
    {"digging", "first-level.txt", 330, "540x960"},
    {"victory", "first-level.txt", 780, "540x960"},
    {"universe_map", "first-level.txt", 1080, "540x960"},
    {"failure", "failure.txt", 260, "540x960"},
    {"breaking", "first-level.txt", 114, "540x960"},
    {"coins", "coins.txt", 182, "540x960"},
    {"blast_reach", "failure.txt", 75, "540x960"},
    {"pause", "pause.txt", 90, "540x960"},
    {"play_360x640", "first-level.txt", 28, "360x640"},
    {"victory_1080x2400", "first-level.txt", 780, "1080x2400"},
    {"universe_map_768x1024", "first-level.txt", 1080, "768x1024"},
    {"play_960x540", "first-level.txt", 28, "960x540"},
    {"victory_960x540", "first-level.txt", 780, "960x540"},
    {"level12_whole", "", 30, "450x800"},
    {"level12_crater_at_the_core", "", 4300, "450x800"},
    {"level12_shaking", "", 4420, "450x800"},
    {"level12_victory", "", 4700, "450x800"},
};

// The scripts are written for a screen 540 wide; positions scale with the width, as scripts/pictures
// scales them.
std::string scaledScript(const std::string& path, int width) {
    std::istringstream in(readFile(path));
    std::ostringstream out;
    double factor = width / 540.0;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;)
            w.push_back(word);
        size_t scaled = w.size() > 1 && w[1] == "drag" ? 4
                        : w.size() > 1 && (w[1] == "tap" || w[1] == "down" || w[1] == "move" || w[1] == "up")
                            ? 2
                            : 0;
        if (scaled == 0 || w[0].starts_with("#")) {
            out << line << "\n";
            continue;
        }
        for (size_t i = 0; i < w.size(); ++i) {
            if (i >= 2 && i < 2 + scaled)
                w[i] = std::to_string(static_cast<int>(std::stod(w[i]) * factor + 0.5));
            out << w[i] << (i + 1 < w.size() ? " " : "\n");
        }
    }
    return out.str();
}

// Level 12 from a save with no coins, as the benchmarks play it.
void saveLastLevel(const std::string& dir) {
    RunResult first = runBinary({"--headless", "--frames", "1", "--dt", "0.0166667", "--data-dir", dir});
    ASSERT_EQ(first.exitCode, 0) << first.errors;
    std::ofstream(dir + "/dataInt1.dat", std::ios::trunc) << R"({"keys":[3,0,6,1],"values":[6,11,0,0]})";
}

eng::Image take(const Picture& picture, bool drawAll) {
    std::string dir = eng::TestEngine::makeTempDir();
    std::string shot = dir + "/shot.png";
    std::vector<std::string> args = {"--headless", "--dt",        "0.0166667",
                                     "--size",     picture.size,  "--msaa",
                                     "4",          "--frames",    std::to_string(picture.frames),
                                     "--data-dir", dir + "/data", "--screenshot",
                                     shot};
    if (*picture.script) {
        int width = std::atoi(picture.size);
        std::ofstream(dir + "/script.txt")
            << scaledScript(std::string(COREBREAKER_FIXTURES_DIR "/../../docs/") + picture.script, width);
        args.insert(args.end(), {"--input", dir + "/script.txt"});
    } else {
        std::filesystem::create_directories(dir + "/data");
        saveLastLevel(dir + "/data");
        args.insert(args.end(), {"--autoplay", "--seed", "1"});
    }
    if (drawAll)
        args.push_back("--draw-all");
    RunResult run = runBinary(args);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    return eng::Image::load(shot);
}

class CullingGlPictures : public ::testing::TestWithParam<Picture> {};

TEST_P(CullingGlPictures, MatchEveryBlockDrawn) {
    eng::Image culled = take(GetParam(), false);
    eng::Image everyBlock = take(GetParam(), true);
    ASSERT_FALSE(culled.empty());
    ASSERT_EQ(culled.width, everyBlock.width);
    ASSERT_EQ(culled.height, everyBlock.height);
    size_t differing = 0;
    for (size_t i = 0; i < culled.rgba.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(culled.rgba[i + c] - everyBlock.rgba[i + c]) > kChannelSlack) {
                ++differing;
                break;
            }
    size_t pixels = culled.rgba.size() / 4;
    EXPECT_LE(static_cast<double>(differing), kDifferingShare * static_cast<double>(pixels))
        << differing << " of " << pixels << " pixels differ";
}

INSTANTIATE_TEST_SUITE_P(Pictures, CullingGlPictures, ::testing::ValuesIn(kPictures),
                         [](const ::testing::TestParamInfo<Picture>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace e2e
