// The real binary, headless: the first launch writes the initial save set, a second run loads it, a
// broken save set is moved aside, and bad options are refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "TestEngine.h"
#include "e2e/BinaryRun.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Three frames of 0.0166667 s simulate about 0.05 s. The dump lies beside the data directory, not
// in it, so a test that lists the directory doesn't meet it.
std::vector<std::string> headlessRun(const std::string& dir, int frames = 3) {
    return {"--headless",  "--frames", std::to_string(frames), "--dt", "0.0166667", "--data-dir",
            dir + "/data", "--dump",   dir + "/dump.json"};
}

// Compares whole lines, so a message with a number in it must match to the last digit.
bool hasLine(const std::vector<std::string>& lines, const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

TEST(FirstLaunch, WritesTheInitialSaveSetThenLoadsIt) {
    std::string dir = eng::TestEngine::makeTempDir();
    RunResult first = runBinary(headlessRun(dir));
    ASSERT_EQ(first.exitCode, 0) << first.errors;
    // Keys and values pair up by position: key 3 holds 6, and keys 0, 6 and 1 hold 0.
    EXPECT_EQ(readFile(dir + "/data/dataInt1.dat"), R"({"keys":[3,0,6,1],"values":[6,0,0,0]})");
    EXPECT_EQ(readFile(dir + "/data/dataFloat1.dat"), R"({"keys":[5],"values":[1]})");
    EXPECT_EQ(readFile(dir + "/data/dataString1.dat"), R"({"keys":[],"values":[]})");
    EXPECT_EQ(readFile(dir + "/data/dataBool1.dat"), R"({"keys":[4],"values":[true]})");
    EXPECT_EQ(readFile(dir + "/data/dataVector31.dat"), R"({"keys":[2],"values":[{"x":0,"y":0,"z":0}]})");
    auto lines = logTexts(readJsonFile(dir + "/dump.json"));
    EXPECT_TRUE(hasLine(lines, "There is no save data!"));
    EXPECT_TRUE(hasLine(lines, "Game data saved!"));

    // The same directory again, so this run finds the files just checked and its dump replaces the
    // first one.
    RunResult second = runBinary(headlessRun(dir));
    ASSERT_EQ(second.exitCode, 0) << second.errors;
    auto again = logTexts(readJsonFile(dir + "/dump.json"));
    EXPECT_TRUE(hasLine(again, "Game data loaded! 0"));
    EXPECT_FALSE(hasLine(again, "There is no save data!"));
}

TEST(FirstLaunch, CorruptSaveSetIsMovedAsideNotLost) {
    std::string dir = eng::TestEngine::makeTempDir();
    ASSERT_EQ(runBinary(headlessRun(dir)).exitCode, 0);
    // Three keys against two values, so the lists no longer pair up. The temporary stream closes
    // at the end of the statement, which puts the text on disk before the binary starts.
    std::ofstream(dir + "/data/dataInt1.dat") << R"({"keys":[3,0,6],"values":[6,0]})";
    RunResult run = runBinary(headlessRun(dir));
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    int corrupt = 0;
    for (const auto& entry : fs::directory_iterator(dir + "/data"))
        if (entry.path().filename().string().find(".corrupt") != std::string::npos)
            ++corrupt;
    // Only one file was damaged, yet all five are set aside: the set moves as a whole.
    EXPECT_EQ(corrupt, 5);
    // The same run then writes the initial values afresh under the old name.
    EXPECT_EQ(readFile(dir + "/data/dataInt1.dat"), R"({"keys":[3,0,6,1],"values":[6,0,0,0]})");
}

TEST(CommandLine, BadOptionsAreRefusedWithExitCodeTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {"--frames", "0"}, {"--frames", "ten"},
        {"--dt", "-1"},    {"--dt"},
        {"--size", "100"}, {"--size", "axb"},
        {"--seed", "-3"},  {"--bogus"},
        {"--levels", "2"}, {"--scene", "Nope", "--headless", "--frames", "1"},
        {"layout"},
    };
    for (const auto& args : cases) {
        RunResult run = runBinary(args);
        // Only the first argument is printed, because cases such as a lone --dt have no second
        // one.
        EXPECT_EQ(run.exitCode, 2) << args[0];
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    }
}

}  // namespace
}  // namespace e2e
