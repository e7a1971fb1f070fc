// The level list as a new player meets it: the miner never starts over a column of stacked pentagons,
// the first level is won by digging a block or two, and from there the blocks that must go before the
// core can be dug grow level by level, without a sudden jump.

#include <gtest/gtest.h>

#include "TestEngine.h"
#include "tools/LevelWork.h"

namespace game {
namespace {

TEST(LevelRamp, StartSpotsRampFromTheFirstLevel) {
    LevelWorkSurvey survey(eng::TestEngine::makeTempDir());
    ASSERT_GE(survey.levelCount(), 6u);
    constexpr int kMostForTheFirstLevel = 2;
    constexpr int kLargestStep = 8;
    int previous = 0;
    for (size_t level = 0; level < survey.levelCount(); ++level) {
        LevelWork work = survey.survey(level, false);
        SCOPED_TRACE("level " + std::to_string(level + 1) + " (" + work.planet + ")");
        EXPECT_EQ(work.pentagonsUnderStart, 0) << "the miner starts over a pentagon";
        if (level == 0)
            EXPECT_LE(work.fromStart, kMostForTheFirstLevel);
        else
            EXPECT_GT(work.fromStart, previous) << "no more work than the level before";
        EXPECT_LE(work.fromStart - previous, kLargestStep);
        previous = work.fromStart;
    }
}

}  // namespace
}  // namespace game
