#include <gtest/gtest.h>

#include "autoplay/LevelReport.h"

namespace game {
namespace {

LevelReport reportWith(std::vector<double> frameCosts) {
    LevelReport report;
    report.level = 1;
    report.outcome = LevelOutcome::Won;
    report.frameCosts = std::move(frameCosts);
    return report;
}

// The median tells the usual frame from the rare slow one that the mean takes in.
TEST(LevelReport, LinesGiveTheMeanTheMedianAndTheWorstFrame) {
    EXPECT_NE(levelLine(reportWith({0.004, 0.001, 0.002, 0.001, 0.100}))
                  .find("game logic per frame 21.600 ms mean, 2.000 ms median, 100.000 ms worst"),
              std::string::npos);
    EXPECT_NE(levelLine(reportWith({})).find("0.000 ms mean, 0.000 ms median, 0.000 ms worst"),
              std::string::npos);
    // The totals take every frame of every level.
    std::string totals = totalsLine({reportWith({0.001, 0.003}), reportWith({0.002, 0.010})});
    EXPECT_NE(totals.find("4.000 ms mean, 3.000 ms median, 10.000 ms worst"), std::string::npos) << totals;
}

}  // namespace
}  // namespace game
