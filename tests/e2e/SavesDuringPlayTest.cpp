// The game as it plays: a level won and continued saves every change, yet the frame neither writes nor
// syncs a file; only the save writer's thread does (a sync can take tens of milliseconds on a phone).

#include <gtest/gtest.h>

#include "TestEngine.h"
#include "app/GameRunner.h"
#include "autoplay/AutoplayBot.h"
#include "core/DataHandler.h"
#include "core/SaveFileFormat.h"
#include "engine/platform/DataDirectory.h"

namespace game {
namespace {

TEST(SavesDuringPlay, TheFrameNeitherWritesNorSyncsAFileYetTheWonLevelIsSaved) {
    Options options;
    options.headless = true;
    options.dt = 1.0 / 60.0;
    options.autoplay = true;
    options.levels = 1;
    options.seed = 1;
    options.dataDir = eng::TestEngine::makeTempDir();
    eng::DataDirectory::IoCounts frame = eng::DataDirectory::otherThreadIo();
    eng::DataDirectory::IoCounts writer = eng::DataDirectory::writerThreadIo();

    GameRunner runner(options);
    ASSERT_EQ(runner.run(), 0);
    ASSERT_EQ(runner.bot()->reports().size(), 1u);
    EXPECT_EQ(eng::DataDirectory::otherThreadIo().writes - frame.writes, 0);
    EXPECT_EQ(eng::DataDirectory::otherThreadIo().syncs - frame.syncs, 0);
    EXPECT_GT(eng::DataDirectory::writerThreadIo().syncs - writer.syncs, 0);

    auto ints = SaveFileFormat::read<int>(
        eng::DataDirectory::readAllText(options.dataDir + DataHandler::kIntFile).value_or(""));
    EXPECT_EQ(ints.at(DataType::Level), 1);
    EXPECT_EQ(ints.at(DataType::Coins), runner.bot()->reports().front().coins);
}

}  // namespace
}  // namespace game
