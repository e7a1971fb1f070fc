// A fault that escapes a component ends the real binary with a message, not an abort: a listener that
// unboxes the wrong payload type (a scripted CreateDrill without its DrillOrder) stops a headless run
// with exit code 1 and one line on stderr, and the save set stays as the last whole run wrote it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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

}  // namespace
}  // namespace e2e
