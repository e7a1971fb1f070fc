// The real binary draws the heads-up display over a planet: the showcase scene walks the HUD through a
// level (coins at once, a win at 6 s), input scripts drag and press buttons, and the screenshots are
// read back. The screen is 360 x 640, one pixel per reference unit. ("Gl" in the suite name: the
// binary opens an off-screen GL window, so sanitizer runs skip its leak check, as for the renderer.)

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "TestEngine.h"
#include "e2e/BinaryRun.h"
#include "engine/render/Image.h"

namespace e2e {
namespace {

struct Shot {
    eng::Image image;
    // A pixel by position from the bottom-left corner, as the HUD's offsets count.
    const uint8_t* at(int x, int y) const {
        int row = image.height - 1 - y;
        return &image.rgba[(static_cast<size_t>(row) * static_cast<size_t>(image.width) +
                            static_cast<size_t>(x)) *
                           4];
    }
    int count(int x0, int y0, int x1, int y1, const std::function<bool(const uint8_t*)>& test) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += test(at(x, y)) ? 1 : 0;
        return n;
    }
};

Shot showcase(int frames, double dt, const std::string& script = "") {
    std::string dir = eng::TestEngine::makeTempDir();
    std::vector<std::string> args = {
        "--scene", "HudShowcase",      "--headless",     "--frames", std::to_string(frames),
        "--dt",    std::to_string(dt), "--size",         "360x640",  "--data-dir",
        dir,       "--screenshot",     dir + "/shot.png"};
    if (!script.empty()) {
        std::ofstream(dir + "/input.txt") << script;
        args.insert(args.end(), {"--input", dir + "/input.txt"});
    }
    RunResult run = runBinary(args);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    return {eng::Image::load(dir + "/shot.png")};
}

bool yellow(const uint8_t* p) {
    return p[0] > 200 && p[1] > 170 && p[2] < 110;
}
bool whitish(const uint8_t* p) {
    return p[0] > 170 && p[1] > 170 && p[2] > 170;
}
bool buttonBlue(const uint8_t* p) {
    return p[2] > p[1] + 70 && p[2] > p[0] + 120;
}

TEST(HudGlScreenshots, VictoryTextShowsAfterTheWinAndPlayAfterContinue) {
    // The victory text's band, 150 to 214 units below the top.
    Shot playing = showcase(50, 0.1);
    ASSERT_FALSE(playing.image.empty());
    EXPECT_LT(playing.count(0, 426, 360, 490, yellow), 20);

    Shot won = showcase(100, 0.1);
    ASSERT_FALSE(won.image.empty());
    EXPECT_GT(won.count(0, 426, 360, 490, yellow), 400) << "\"Planet cleared!\"";

    // Continue at 10 s; the blue play button shows 3 s later, centred 96 units above the bottom.
    Shot map = showcase(136, 0.1, "10.0 click ContinueButton\n");
    ASSERT_FALSE(map.image.empty());
    EXPECT_LT(map.count(0, 426, 360, 490, yellow), 20) << "the victory text went away";
    EXPECT_GT(map.count(80, 104, 280, 152, buttonBlue), 4000);
    EXPECT_LT(won.count(80, 104, 280, 152, buttonBlue), 100);
}

TEST(HudGlScreenshots, JoystickRingStandsUnderADraggingFinger) {
    // Down at (100, 400) and dragged up and right, still held when the shot is taken: the ring's light
    // band passes 41 units below its centre, the knob is pushed away from there.
    Shot held = showcase(26, 0.05, "1.0 down 100 400\n1.05 move 110 405\n1.1 move 140 430\n");
    ASSERT_FALSE(held.image.empty());
    EXPECT_GT(held.count(96, 357, 104, 361, whitish), 20);
    Shot idle = showcase(26, 0.05);
    EXPECT_EQ(idle.count(96, 357, 104, 361, whitish), 0);
}

}  // namespace
}  // namespace e2e
