// The level list as a new player meets it: the miner never starts over a column of stacked pentagons,
// the first level is won by digging a block or two, and from there the blocks that must go before the
// core can be dug grow level by level, without a sudden jump. The blocks' spins come from the game's
// stream, so a level's work differs a little from look to look: the ramp is read over several looks.

#include <gtest/gtest.h>

#include "TestEngine.h"
#include "engine/math/Random.h"
#include "tools/LevelWork.h"

namespace game {
namespace {

TEST(LevelRamp, StartSpotsRampFromTheFirstLevel) {
    LevelWorkSurvey survey(eng::TestEngine::makeTempDir());
    ASSERT_GE(survey.levelCount(), 6u);
    constexpr uint32_t kLooks = 8;
    constexpr int kMostForTheFirstLevel = 2;
    // Early steps may add a few blocks; later ones at most half the work the level before asked.
    constexpr double kLargestStep = 8.0;
    constexpr double kLargestStepShare = 0.5;
    double previous = 0.0;
    for (size_t level = 0; level < survey.levelCount(); ++level) {
        double sum = 0.0;
        for (uint32_t look = 1; look <= kLooks; ++look) {
            eng::Random::shared().seed(look);
            LevelWork work = survey.survey(level, false);
            SCOPED_TRACE("level " + std::to_string(level + 1) + " (" + work.planet + "), look " +
                         std::to_string(look));
            EXPECT_EQ(work.pentagonsUnderStart, 0) << "the miner starts over a pentagon";
            if (level == 0) {
                EXPECT_LE(work.fromStart, kMostForTheFirstLevel);
            }
            sum += work.fromStart;
        }
        double mean = sum / kLooks;
        SCOPED_TRACE("level " + std::to_string(level + 1));
        if (level > 0) {
            EXPECT_GT(mean, previous) << "no more work than the level before";
        }
        EXPECT_LE(mean - previous, std::max(kLargestStep, kLargestStepShare * previous));
        previous = mean;
    }
}

}  // namespace
}  // namespace game
