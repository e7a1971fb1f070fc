// The real binary refuses a bad command line before it starts anything: one line on stderr, exit code 2.

#include <gtest/gtest.h>

#include <algorithm>

#include "TestEngine.h"
#include "e2e/BinaryRun.h"

namespace e2e {
namespace {

TEST(CommandLineRun, RefusesWithOneLineAndExitCodeTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {"--dt", "nan"},
        {"--size", "0x10"},
        {"--levels", "0", "--autoplay"},
        {"--headless", "stray"},
        {"--data-dir", "--headless", "--frames", "1"},
        {"--frames", "1\n2"},
        {"--dt", "1e-300", "--autoplay"},
        // What is no input script: a source without end, a folder.
        {"--input", "/dev/zero", "--headless", "--frames", "1"},
        {"--input", "/tmp", "--headless", "--frames", "1"},
    };
    for (const auto& args : cases) {
        RunResult run = runBinary(args);
        EXPECT_EQ(run.exitCode, 2) << args[0] << " " << args[1];
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
        EXPECT_TRUE(run.errors.starts_with("corebreaker: ")) << run.errors;
    }
}

// Output the user asked for that cannot be written all the way (a full disk) ends the run with a message
// naming the file and a non-zero exit, not a silent success. The screenshot opens an off-screen window.
TEST(OutputRunWindow, AnOutputThatCannotBeWrittenEndsTheRunWithAMessage) {
    const std::string dir = eng::TestEngine::makeTempDir();
    const std::vector<std::vector<std::string>> outputs = {
        {"--dump", dir + "/state.json"},
        {"--screenshot", dir + "/shot.png"},
        {"--log", dir + "/run.log"},
    };
    for (const auto& output : outputs) {
        std::vector<std::string> args = {"--headless", "--frames",   "3",          "--size",
                                         "90x160",     "--data-dir", dir + "/data"};
        args.insert(args.end(), output.begin(), output.end());
        RunResult run = runBinary(args, 16);
        EXPECT_NE(run.exitCode, 0) << output[0];
        EXPECT_NE(run.errors.find("cannot write the"), std::string::npos) << output[0] << ": " << run.errors;
        EXPECT_NE(run.errors.find("\"" + output[1] + "\""), std::string::npos) << run.errors;
    }
}

}  // namespace
}  // namespace e2e
