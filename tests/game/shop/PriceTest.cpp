/*
 * Checks the reward tag by spawning its templates and talking to it only through Hub events.
 * MoneyUpdate carries a total, which the tag remembers, and ContinueClick makes a tag with a coin
 * reward announce a new total with its reward added. Each test clears the recorded events just
 * before Continue, so that what is counted afterwards comes from that click.
 */
#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "engine/math/Random.h"
#include "game/BlockGame.h"
#include "shop/Price.h"

namespace game {
namespace {

TEST(Price, ACoinTagShowsItsRewardAndContinuePaysItOnTopOfTheLastAnnouncedTotal) {
    std::set<int> rewards;
    // Forty fixed seeds make the draws repeatable while giving each of the five possible rewards a
    // chance to turn up. Seeding comes before the spawn, so the tag's draw starts from a known
    // state.
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        BlockGame game;
        eng::Random::shared().seed(seed);
        Price& tag = *game.spawn("price/Coin").getComponent<Price>();
        game.step();
        int reward = tag.reward();
        EXPECT_TRUE(reward >= 100 && reward <= 300 && reward % 50 == 0) << reward;
        EXPECT_EQ(tag.text->text, "+" + std::to_string(reward));
        rewards.insert(reward);

        // Coins earned and spent during the level reach the tag before Continue.
        Hub::emit(HubEvent::MoneyUpdate, 12);
        // The second total replaces the first and is not added to it: with a reward of 150,
        // Continue must announce 245.
        Hub::emit(HubEvent::MoneyUpdate, 95);
        game.heard.clear();
        Hub::emit(HubEvent::ContinueClick);
        ASSERT_EQ(game.count(HubEvent::MoneyUpdate), 1) << "one Continue pays once";
        EXPECT_EQ(std::any_cast<int>(game.last(HubEvent::MoneyUpdate)->payload), 95 + reward);
    }
    EXPECT_EQ(rewards, (std::set<int>{100, 150, 200, 250, 300}));
}

TEST(Price, TheRewardOnTopOfCoinsNearTheTopOfTheirRangeHoldsAtTheTop) {
    BlockGame game;
    game.spawn("price/Coin");
    game.step();
    // Even the smallest reward, 100, would pass the int limit from here, so the sum must stop at
    // the maximum instead of wrapping to a negative total.
    Hub::emit(HubEvent::MoneyUpdate, std::numeric_limits<int>::max() - 10);
    game.heard.clear();
    Hub::emit(HubEvent::ContinueClick);
    EXPECT_EQ(std::any_cast<int>(game.last(HubEvent::MoneyUpdate)->payload), std::numeric_limits<int>::max());
}

TEST(Price, ATagWithoutACoinRewardKeepsItsTextAndPaysNothing) {
    for (const char* name : {"price/Coin", "price/Placeholder"}) {
        SCOPED_TRACE(name);
        BlockGame game;
        Price& tag = *game.spawn(name).getComponent<Price>();
        // Cleared before the first step, so the tag already starts without a reward and leaves the
        // text from its template alone.
        tag.coinPrice = false;
        std::string designed = tag.text->text;
        game.step();
        Hub::emit(HubEvent::MoneyUpdate, 40);
        game.heard.clear();
        Hub::emit(HubEvent::ContinueClick);
        EXPECT_EQ(tag.text->text, designed);
        EXPECT_EQ(tag.reward(), 0);
        EXPECT_EQ(game.count(HubEvent::MoneyUpdate), 0);
    }
}

}  // namespace
}  // namespace game
