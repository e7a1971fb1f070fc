/*
 * Taps blocks in drill mode, lets the drill manager answer the orders sent over the hub, and
 * follows block and drill until both are gone. Drilling time comes from the block's full strength
 * and the drill's speed, so the tests wait until just before and just after that moment, with
 * margins counted in simulation steps. Drills appear during the tap itself and stand at the top
 * level of the scene, which is where they are counted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

#include "engine/math/Random.h"
#include "engine/scene/Clone.h"
#include "game/BlockGame.h"
#include "mining/Drill.h"
#include "mining/DrillManager.h"
#include "planet/Resource.h"

namespace game {
namespace {

// A coarse step keeps seconds of drilling cheap to run; the time margins below are multiples of
// it.
constexpr double kDt = 0.05;

// Real block and drill templates in drill mode, with a drill manager listening on the hub.
class DrillTest : public ::testing::Test {
  protected:
    DrillTest() : game(kDt) {
        // The flag is static and outlives a test, so it is reset for each fixture; left on by
        // another test, it would turn the taps into dynamite orders.
        GameHandler::UseDynamite = false;
        auto managerNode = game.scene().createNode("Drills");
        manager = &managerNode->addComponent<DrillManager>();
        manager->drillTemplate = game.engine().content().loadTemplate("mining/Drill");
    }

    // The drill template as designed, but at another speed.
    void useDrillSpeed(float damagePerSecond) {
        auto designed = game.engine().content().loadTemplate("mining/Drill");
        // The speed is changed on a copy, so the loaded template's own tree keeps its designed
        // value. Call this before the tap that should use it.
        auto faster = eng::cloneTree(*designed.root());
        faster->getComponent<Drill>()->damagePerSecond = damagePerSecond;
        manager->drillTemplate = eng::TemplateRef(designed.name(), faster);
    }

    // Taps `block` and returns the time of the tap.
    double tap(Block& block) {
        block.OnClick(block.node().position());
        return game.time();
    }

    // Looks only at the scene's top-level nodes, so a drill placed under a block would not be
    // counted.
    size_t drillCount() {
        size_t n = 0;
        for (const auto& top : game.scene().root().children())
            n += top->getComponent<Drill>() ? 1 : 0;
        return n;
    }

    BlockGame game;
    DrillManager* manager = nullptr;
};

// The expected time is full strength over speed, for example 3 / 4 = 0.75 s. In the worn case only
// 0.5 of strength is left, yet the drill still takes 2 / 1 = 2 s.
TEST_F(DrillTest, TheBlockAndItsDrillGoTogetherWhenTheBlocksFullStrengthIsDrilled) {
    struct Case {
        float health;
        float damagePerSecond;
        float wornBeforeTap;
        double expectedSeconds;
    };
    for (const Case& c : {Case{2.0f, 1.0f, 0.0f, 2.0}, Case{3.0f, 4.0f, 0.0f, 0.75},
                          Case{2.0f, 1.0f, 1.5f, 2.0} /* worn by the pickaxe: still the full time */}) {
        SCOPED_TRACE(testing::Message() << "health " << c.health << ", speed " << c.damagePerSecond
                                        << ", worn " << c.wornBeforeTap);
        useDrillSpeed(c.damagePerSecond);
        Block& block = game.spawnBlock();
        block.initialHealth = c.health;
        game.step();
        if (c.wornBeforeTap > 0.0f) {
            ASSERT_FALSE(block.DoDamage(c.wornBeforeTap));
            // While the flag from the hit is up, a tap orders no drill, so the tap must wait for
            // it to lapse after 0.3 s.
            game.stepUntil(game.time(), 0.5);  // the pickaxe's drilling flag lapses
        }
        // A weak reference does not keep the node alive, so its expiry proves that the block was
        // really released and not merely hidden.
        std::weak_ptr<eng::Node> blockNode = block.node().weak_from_this();
        double tapped = tap(block);
        ASSERT_EQ(drillCount(), 1u);

        game.stepUntil(tapped, c.expectedSeconds - 2 * kDt);
        EXPECT_FALSE(blockNode.expired()) << "gone early, at " << game.time() - tapped << " s";
        EXPECT_EQ(drillCount(), 1u);
        game.stepUntil(tapped, c.expectedSeconds + kDt);
        EXPECT_TRUE(blockNode.expired()) << "still there " << game.time() - tapped << " s after the tap";
        EXPECT_EQ(drillCount(), 0u);
    }
}

TEST_F(DrillTest, ADrilledBlockPaysNothingAndShowsNoBreak) {
    game.store().SetData(DataType::Coins, 40);
    Block& block = game.spawnBlock();
    auto gold =
        game.scene().instantiate(game.engine().content().loadTemplate("resources/Gold"), &block.node());
    block.SetResource(gold->getShared<Resource>());
    // Held by a shared reference so that the effect can still be asked whether it played after the
    // block it belongs to has gone.
    auto breakEffect = block.destoryEffect.lock();
    ASSERT_TRUE(breakEffect);
    game.step();

    double tapped = tap(block);
    game.stepUntil(tapped, 2.0f + kDt);

    EXPECT_EQ(game.scene().find("HexGrass"), nullptr);
    EXPECT_EQ(game.count(HubEvent::MoneyUpdate), 0);
    EXPECT_EQ(game.store().GetInt(DataType::Coins), 40);
    EXPECT_FALSE(breakEffect->isPlaying());
    EXPECT_EQ(game.count(HubEvent::CoreExplosionBegin), 0);
}

// Taken away silently, a drilled core would leave a planet that can never be won.
TEST_F(DrillTest, ADrilledCoreBreaksAndStartsTheCoreExplosionOnce) {
    Block& core = game.spawnBlock("blocks/Core", 0.0f);
    game.step();
    // Ordered from the manager directly, without a tap. The drill and core references hold only
    // until drilling ends, so the last use of them is in working out the final wait, before its
    // steps run.
    Drill& drill =
        manager->CreateDrill({core.node().position(), core.node().forward(), core.node().getShared<Block>()});
    double ordered = game.time();
    game.stepUntil(ordered, drill.drillTime(core) - 0.1);
    EXPECT_EQ(game.count(HubEvent::CoreExplosionBegin), 0);
    game.stepUntil(ordered, drill.drillTime(core) + 2 * kDt);
    EXPECT_EQ(game.count(HubEvent::CoreExplosionBegin), 1);
    EXPECT_EQ(drillCount(), 0u);
}

TEST_F(DrillTest, OfTwoDrillsOnOneBlockTheFirstTakesTheBlockAndTheSecondOnlyItself) {
    Block& block = game.spawnBlock();
    block.initialHealth = 2.0f;
    game.step();
    double first = tap(block);
    // The second drill starts at 0.5 s and so ends at 2.5 s. The first takes the block at 2 s, and
    // the second has to run out its own time with no block left and without failing.
    game.stepUntil(first, 0.5);  // the block's drilling flag has lapsed: the tap orders again
    double second = tap(block);
    ASSERT_EQ(game.count(HubEvent::CreateDrill), 2);
    ASSERT_EQ(drillCount(), 2u);

    game.stepUntil(first, 2.0 + kDt);
    EXPECT_EQ(game.scene().find("HexGrass"), nullptr);
    EXPECT_EQ(drillCount(), 1u);
    game.stepUntil(second, 2.0 + kDt);
    EXPECT_EQ(drillCount(), 0u);
}

TEST_F(DrillTest, ADrillStandsOnItsBlockAlongTheOutwardAxisWithItsModelTurnedAtRandom) {
    // A fixed seed makes the random turns the same on each run.
    eng::Random::shared().seed(7);
    std::set<int> turns;
    for (int i = 0; i < 6; ++i) {
        // Blocks all around the planet's centre, each facing outwards.
        eng::Vec3 outward = glm::normalize(eng::Vec3(i - 2.5f, 1.0f - i % 3, 0.5f * i - 1.0f));
        Block& block =
            *game.spawn("blocks/HexGrass", 5.0f * outward, eng::fromToRotation(eng::kForward, outward))
                 .getComponent<Block>();
        DrillOrder order{block.node().position(), block.node().forward(), block.node().getShared<Block>()};
        Drill& drill = manager->CreateDrill(order);

        EXPECT_EQ(drill.node().parent(), nullptr) << "the drill stands at the top level, not under the block";
        EXPECT_NEAR(glm::distance(drill.node().position(), order.position), 0.0f, 1e-4f);
        // The block faces outwards with its forward axis, but the drill stands with its up axis
        // along that direction.
        EXPECT_NEAR(glm::dot(drill.node().up(), outward), 1.0f, 1e-4f);
        eng::Node& model = *drill.model;
        EXPECT_NEAR(glm::dot(model.up(), outward), 1.0f, 1e-4f)
            << "the model turns about the axis, not off it";
        // Turns are compared in whole degrees, with 360 counted as 0. Asking for more than three
        // different ones among six leaves room for a chance repeat.
        turns.insert(static_cast<int>(std::lround(eng::eulerAngles(model.localRotation()).y)) % 360);
    }
    EXPECT_GT(turns.size(), 3u) << "drills should not all share one turn";
}

}  // namespace
}  // namespace game
