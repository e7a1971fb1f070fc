// The real binary plays the first level of the main scene from an input script: the miner walks, stops
// and digs, then a tap sends a stick at a block on the camera's side of the planet, far enough from the
// miner that the blast leaves it standing. The blocks dug and blown pay coins into the save file.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "TestEngine.h"
#include "e2e/BinaryRun.h"

namespace e2e {
namespace {

int countActive(const nlohmann::json& nodes, const std::string& type) {
    int n = 0;
    for (const auto& node : nodes) {
        if (!node["active"].get<bool>())
            continue;
        for (const auto& component : node["components"])
            n += component["type"] == type ? 1 : 0;
        n += countActive(node["children"], type);
    }
    return n;
}

nlohmann::json runFirstLevel(const std::string& dir, int frames, const std::string& script) {
    std::ofstream(dir + "/input.txt") << script;
    RunResult run =
        runBinary({"--headless", "--frames", std::to_string(frames), "--dt", "0.0166667", "--data-dir",
                   dir + "/data", "--input", dir + "/input.txt", "--dump", dir + "/dump.json"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    return readJsonFile(dir + "/dump.json");
}

TEST(MinerRun, DigsThrowsAndThePlanetPaysIntoTheSaveFile) {
    std::string dir = eng::TestEngine::makeTempDir();
    const std::string script =
        "0.5 drag 540 700 540 900 0.6\n"  // walk away from the camera, then stand and dig
        "4.0 tap-world 0.72 0.23 -0.99\n";
    nlohmann::json start = runFirstLevel(eng::TestEngine::makeTempDir(), 2, "");
    nlohmann::json dump = runFirstLevel(dir, 420, script);
    ASSERT_NE(findNode(dump["nodes"], "Miner/Body"), nullptr) << "the main scene has a miner";

    EXPECT_LT(countActive(dump["nodes"], "Block"), countActive(start["nodes"], "Block"));
    nlohmann::json ints = readJsonFile(dir + "/data/dataInt1.dat");
    ASSERT_EQ(ints["keys"][3], 1) << "the coins' key";
    EXPECT_GT(ints["values"][3].get<int>(), 0);

    const nlohmann::json* body = findNode(dump["nodes"], "Miner/Body");
    EXPECT_TRUE((*body)["active"].get<bool>()) << "the blast was too far away to fling the miner";
    const nlohmann::json* pack = findNode(dump["nodes"], "Miner/Body/Model/Rig/Torso/Backpack/DynamitePack");
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(countActive((*pack)["children"], "Dynamite"), 2) << "one of the three sticks was thrown";
    for (const auto& line : dump["log"]) {
        if (line["level"] == "error") {
            EXPECT_EQ(line["text"], "There is no save data!");
        }
    }
}

}  // namespace
}  // namespace e2e
