// The real binary refuses a bad command line before it starts anything: one line on stderr, exit code 2.

#include <gtest/gtest.h>

#include <algorithm>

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
    };
    for (const auto& args : cases) {
        RunResult run = runBinary(args);
        EXPECT_EQ(run.exitCode, 2) << args[0] << " " << args[1];
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
        EXPECT_TRUE(run.errors.starts_with("corebreaker: ")) << run.errors;
    }
}

}  // namespace
}  // namespace e2e
