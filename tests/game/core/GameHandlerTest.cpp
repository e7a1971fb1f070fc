/*
 * Runs whole CoreGame instances to check what the game handler does on load, in the first frames,
 * on hub events and on quit. The tests drive a game with load, step and Hub::emit, then read the
 * outcome from HubRecorder::heard, from DataHandler and from the text of the save files. The
 * recorder, the log and flags such as UseDynamite are static, so tests clear or restore them
 * around the steps they measure.
 */
#include <gtest/gtest.h>

#include "core/DataHandler.h"
#include "core/GameHandler.h"
#include "engine/tween/Tweens.h"
#include "game/CoreGame.h"

namespace game {
namespace {

using Heard = std::vector<std::string>;

// Keys and values are parallel arrays, so the coins, stored under key 1, are the last value. Call
// it before load, so that the scene starts from these files.
void writeSaveSetWithCoins(CoreGame& game, int coins) {
    game.writeSaveFile(DataHandler::kIntFile,
                       R"({"keys":[3,0,6,1],"values":[6,0,0,)" + std::to_string(coins) + "]}");
    game.writeSaveFile(DataHandler::kFloatFile, R"({"keys":[5],"values":[1]})");
    game.writeSaveFile(DataHandler::kStringFile, R"({"keys":[],"values":[]})");
    game.writeSaveFile(DataHandler::kBoolFile, R"({"keys":[4],"values":[true]})");
    game.writeSaveFile(DataHandler::kVector3File, R"({"keys":[2],"values":[{"x":0,"y":0,"z":0}]})");
}

struct FirstFrameCase {
    const char* scene;
    Heard expected;
    bool useDynamite;
};

TEST(GameHandler, TheFirstFrameEndsWithStartLevelTheStoredCoinsAndNoPlayerOnce) {
    const FirstFrameCase cases[] = {
        {"Main", {"StartLevel", "MoneyUpdate 140"}, true},
        {"NoPlayer", {"StartLevel", "MoneyUpdate 140", "NoPlayer"}, false},
    };
    for (const auto& c : cases) {
        CoreGame game;
        writeSaveSetWithCoins(game, 140);
        // Another ease is set first, so that the InOutSine found after load must have been set by
        // the loading.
        eng::Tweens::setDefaultEase(eng::Ease::Linear);
        game.load(c.scene);
        EXPECT_EQ(GameHandler::UseDynamite, c.useDynamite) << c.scene;
        EXPECT_EQ(eng::Tweens::defaultEase(), eng::Ease::InOutSine);
        ASSERT_TRUE(Hub::gameState.has_value());
        EXPECT_EQ(Hub::gameState->GetState(), GameState::Loading);
        EXPECT_TRUE(HubRecorder::heard.empty());
        game.step();
        EXPECT_EQ(HubRecorder::heard, c.expected) << c.scene;
        // Three more frames must add nothing to the list: the opening events are sent once.
        game.step(3);
        EXPECT_EQ(HubRecorder::heard, c.expected) << c.scene;
        EXPECT_EQ(DataHandler::Instance()->GetInt(DataType::Coins), 140);
    }
    // The NoPlayer case leaves this static flag false, so it is put back for the tests that
    // follow.
    GameHandler::UseDynamite = true;
}

TEST(GameHandler, MoneyUpdateIsStoredAndSavedAtOnce) {
    CoreGame game;
    game.load();
    game.step();
    // No step follows the emit, so the stored value and the file must both change inside the call.
    Hub::emit(HubEvent::MoneyUpdate, 250);
    EXPECT_EQ(DataHandler::Instance()->GetInt(DataType::Coins), 250);
    EXPECT_EQ(game.saveFile(DataHandler::kIntFile), R"({"keys":[3,0,6,1],"values":[6,0,0,250]})");
    EXPECT_THROW(Hub::emit(HubEvent::MoneyUpdate, 2.5f), HubPayloadError);
}

TEST(GameHandler, PlayAndRetryStoreFastBootAndReloadTheMainScene) {
    const std::pair<HubEvent, bool> cases[] = {{HubEvent::PlayClicked, false},
                                               {HubEvent::RetryClicked, true}};
    for (const auto& [event, fastBoot] : cases) {
        CoreGame game;
        game.load();
        game.step();
        // Stores the opposite value first, so that the value found in the file must come from the
        // event.
        DataHandler::Instance()->SetData(DataType::FastBoot, !fastBoot);
        eng::Node* oldController = game.scene().find("Game");

        Hub::emit(event);
        EXPECT_EQ(game.saveFile(DataHandler::kBoolFile),
                  std::string(R"({"keys":[4],"values":[)") + (fastBoot ? "true" : "false") + "]}");
        EXPECT_EQ(game.scene().find("Game"), oldController) << "the reload waits for the end of the frame";

        eng::Log::clear();
        HubRecorder::heard.clear();
        // The reload happens in this step, and the next one is the new scene's first frame. No
        // coins were saved here, hence 0.
        game.step();
        EXPECT_NE(game.scene().find("Game"), oldController);
        EXPECT_EQ(DataHandler::Instance()->GetBool(DataType::FastBoot), fastBoot);
        EXPECT_TRUE(eng::Log::contains("Game data loaded! 0", eng::LogLevel::Info));
        game.step();
        EXPECT_EQ(HubRecorder::heard, (Heard{"StartLevel", "MoneyUpdate 0"}));
    }
}

TEST(GameHandler, QuittingAnnouncesLevelAbandonedOnlyWhilePlaying) {
    const std::pair<GameState, Heard> cases[] = {{GameState::Loading, {}},
                                                 {GameState::Playing, {"LevelAbandoned"}}};
    for (const auto& [state, expected] : cases) {
        CoreGame game;
        game.load();
        game.step();
        Hub::gameState->SetState(state);
        // Drops the StartLevel of the first frame, leaving what the quit itself announces.
        HubRecorder::heard.clear();
        game.engine().quit();
        EXPECT_EQ(HubRecorder::heard, expected);
    }
}

}  // namespace
}  // namespace game
