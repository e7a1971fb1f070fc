#pragma once
// What the autoplay bot saw of one level it played, and the lines it prints about it.

#include <string>
#include <vector>

namespace game {

enum class LevelOutcome { Won, Failed, Stuck };

const char* outcomeName(LevelOutcome outcome);

struct LevelReport {
    int level = 0;  // 1 for the first level of the game
    LevelOutcome outcome = LevelOutcome::Stuck;
    double seconds = 0.0;  // game time from the level's first frame to its win or failure
    int coinsAtStart = 0;
    int coins = 0;  // stored when the level was left, the planet's reward included
    int blocksBroken = 0;
    std::vector<double> frameCosts;  // game logic per frame, seconds

    double meanFrameCost() const;
    double medianFrameCost() const;
    double worstFrameCost() const;
};

// "level 1: won in 12.35 s, coins 40 (+40), blocks broken 17, game logic per frame 0.412 ms mean, 0.398 ms
// median, 2.910 ms worst"
std::string levelLine(const LevelReport& report);
// "autoplay: 3 levels (3 won, 0 failed), 40.10 s, coins 120 (+120), blocks broken 51, game logic ..."
std::string totalsLine(const std::vector<LevelReport>& reports);

}  // namespace game
