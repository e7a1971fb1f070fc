#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Hub.h"
#include "game/MainSceneGame.h"
#include "mining/Player.h"
#include "shop/Shop.h"

namespace game {
namespace {

constexpr double kDt = MainSceneGame::kDt;

struct Moment {
    const char* what;
    int coins;  // stored before the level starts
    std::function<void(MainSceneGame&)> act;
    const char* sound;
    double delay;  // seconds from the act to the sound
};

TEST(SoundCues, EachMomentAsksForItsSoundWhenItComes) {
    const std::vector<Moment> moments = {
        {"a paying block breaks", 0,
         [](MainSceneGame& game) {
             Block* block = game.payingBlock();
             ASSERT_NE(block, nullptr);
             block->DoDamage(100.0f);
         },
         "coin", 0.0},
        {"the reward is paid", 0, [](MainSceneGame&) { Hub::emit(HubEvent::ContinueClick); }, "coin", 0.0},
        {"a purchase", 100,
         [](MainSceneGame& game) { game.component<Shop>("ShopPivot/Shop").floatButton->OnClick(); }, "buy",
         0.0},
        {"a purchase the coins do not cover", 0,
         [](MainSceneGame& game) { game.component<Shop>("ShopPivot/Shop").floatButton->OnClick(); },
         "not_enough_money", 0.0},
        {"an overlay button", 0, [](MainSceneGame& game) { ASSERT_TRUE(game.click("PauseButton")); },
         "button", 0.0},
        {"the core explodes", 0, [](MainSceneGame&) { Hub::emit(HubEvent::CoreExplosionBegin); }, "victory",
         1.5},
        {"a blast throws the miner off", 0,
         [](MainSceneGame& game) { game.component<Player>("Miner").ThrowAway(eng::kUp, 12.0f); }, "failure",
         0.0},
    };
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.what);
        MainSceneGame game(moment.coins);
        EXPECT_EQ(game.heard("music"), 1) << "the music starts with the level";
        EXPECT_EQ(game.heard(moment.sound), 0);
        moment.act(game);
        if (moment.delay > 0.0) {
            game.t.step(static_cast<int>(moment.delay / kDt) - 2);
            EXPECT_EQ(game.heard(moment.sound), 0) << "too early";
            game.t.step(3);
        }
        EXPECT_EQ(game.heard(moment.sound), 1);
        if (std::string(moment.sound) != "coin") {
            EXPECT_EQ(game.heard("coin"), 0) << "the stored coins and spending ring no coin";
        }
    }
}

}  // namespace
}  // namespace game
