// A fault that escapes a component ends the real binary with a message, not an abort: a listener that
// unboxes the wrong payload type (a scripted CreateDrill without its DrillOrder) stops a headless run
// with exit code 1 and one line on stderr, and the save set stays as the last whole run wrote it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "TestEngine.h"
#include "e2e/BinaryRun.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

RunResult runWrongPayloadScene(const std::string& dataDir, int frames) {
    return runBinary({"--headless", "--frames", std::to_string(frames), "--dt", "0.0166667", "--data-dir",
                      dataDir, "--content-dir", COREBREAKER_FIXTURES_DIR "/fault", "--scene",
                      "WrongPayload"});
}

std::map<std::string, std::string> filesIn(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir))
        files[entry.path().filename().string()] = readFile(entry.path().string());
    return files;
}

TEST(FaultRun, AListenerThatUnboxesTheWrongTypeEndsTheRunWithOneLineNamingTheEvent) {
    std::string data = eng::TestEngine::makeTempDir() + "/data";
    // The coins are stored at 0.05 s; the faulty event comes at 0.2 s.
    RunResult before = runWrongPayloadScene(data, 6);
    ASSERT_EQ(before.exitCode, 0) << before.errors;
    std::map<std::string, std::string> saved = filesIn(data);
    ASSERT_EQ(saved.size(), 5u);
    EXPECT_NE(saved["dataInt1.dat"].find("250"), std::string::npos) << saved["dataInt1.dat"];

    RunResult run = runWrongPayloadScene(data, 60);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    EXPECT_EQ(
        run.errors,
        "corebreaker: HubEventScript on \"Script\" failed in a deferred routine: Hub: CreateDrill expects a "
        "payload of type game::DrillOrder, but was given none\n");
    EXPECT_EQ(filesIn(data), saved) << "nothing is written after the fault, nor set aside";
}

// A spoiled asset is found before use: a font or a picture ends the run with one line naming the file; a
// sound plays as silence with an error line, and the game goes on. The runs draw a screenshot, so the
// suite's name marks it as one that opens an off-screen window.
TEST(FaultRunWindow, ASpoiledAssetIsFoundBeforeUse) {
    struct Case {
        const char* file;
        int exitCode;
    };
    const Case cases[] = {
        {"fonts/DejaVuSans.ttf", 1},
        {"textures/ui/pause.png", 1},
        {"sounds/music_loop.ogg", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string dir = eng::TestEngine::makeTempDir();
        std::string content = dir + "/content";
        fs::copy(COREBREAKER_CONTENT_DIR, content, fs::copy_options::recursive);
        std::string spoiled = content + "/" + c.file;
        std::ofstream(spoiled, std::ios::binary | std::ios::trunc) << std::string(3000, '\x5a');
        RunResult run = runBinary({"--headless", "--frames", "30", "--size", "90x160", "--data-dir",
                                   dir + "/data", "--content-dir", content, "--screenshot", dir + "/shot.png",
                                   "--log", dir + "/log.txt"});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.errors;
        if (c.exitCode != 0) {
            EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
            EXPECT_NE(run.errors.find(spoiled + " is spoiled"), std::string::npos) << run.errors;
        } else {
            EXPECT_EQ(run.errors, "");
            EXPECT_NE(readFile(dir + "/log.txt").find("error: Cannot load the sound \"" + spoiled),
                      std::string::npos);
        }
    }
}

// The window opens in the start-up's first steps: one that cannot open ends the run before the scene
// loads, as a failure (exit 1) with its one line, and nothing is saved.
TEST(FaultRun, AWindowThatCannotOpenEndsTheRunBeforeTheScene) {
    std::string dir = eng::TestEngine::makeTempDir();
    ASSERT_EQ(setenv("SDL_VIDEODRIVER", "no-such-driver", 1), 0);
    RunResult run = runBinary({"--frames", "30", "--data-dir", dir + "/data"});
    unsetenv("SDL_VIDEODRIVER");
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_NE(run.errors.find("corebreaker: cannot open a window: cannot start SDL video"), std::string::npos)
        << run.errors;
    EXPECT_FALSE(fs::exists(dir + "/data/dataInt1.dat"));
}

}  // namespace
}  // namespace e2e
