#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/tween/Tweens.h"
#include "game/BlockGame.h"
#include "mining/Dynamite.h"
#include "mining/DynamiteOrder.h"
#include "mining/Ufo.h"

namespace game {
namespace {

constexpr double kDt = 0.05;
// Where a stick appears in the saucer's own frame: below and a little ahead.
const eng::Vec3 kUnderTheSaucer(0.0f, -1.4f, 0.8f);

// The saucer as designed, tilted, turned and scaled up, above a planet it never moves over.
class UfoTest : public ::testing::Test {
  protected:
    UfoTest()
        : game(kDt),
          ufo(*game.spawn("mining/Ufo", {1.0f, 8.0f, -6.0f}, eng::euler(12.0f, 30.0f, 0.0f))
                   .getComponent<Ufo>()) {
        ufo.node().setLocalScale(eng::Vec3(1.5f));
        game.step();
    }

    std::vector<Dynamite*> sticks() const {
        std::vector<Dynamite*> found;
        for (const auto& child : ufo.node().children())
            if (auto* stick = child->getComponent<Dynamite>())
                found.push_back(stick);
        return found;
    }
    bool modelShown() const { return ufo.model->activeSelf(); }
    void order(const eng::Vec3& point) {
        Hub::emit(HubEvent::ThrowDynamite, DynamiteOrder{point, {0, 0, 1}});
    }

    BlockGame game;
    Ufo& ufo;
};

TEST_F(UfoTest, InTheNormalModeItStaysHiddenAndNeverHearsAnOrder) {
    size_t listeners = Hub::listenerCount(HubEvent::ThrowDynamite);
    game.step(10);
    order({0.0f, 5.0f, 0.0f});
    Hub::emit(HubEvent::CoreExplosionBegin);
    order({0.0f, 5.0f, 0.0f});
    game.step(5);

    EXPECT_FALSE(modelShown());
    EXPECT_TRUE(sticks().empty());
    EXPECT_EQ(Hub::listenerCount(HubEvent::ThrowDynamite), listeners);
}

TEST_F(UfoTest, WithoutAMinerEachOrderThrowsOneLitStickFromUnderTheSaucerOntoTheTappedPoint) {
    size_t listeners = Hub::listenerCount(HubEvent::ThrowDynamite);
    Hub::emit(HubEvent::NoPlayer);
    EXPECT_TRUE(modelShown());
    EXPECT_EQ(Hub::listenerCount(HubEvent::ThrowDynamite), listeners + 1);

    eng::Tweens::setDefaultEase(eng::Ease::InOutSine);  // as the game flow controller sets it
    eng::Vec3 start = ufo.node().transformPoint(kUnderTheSaucer);
    eng::Vec3 target{0.0f, 5.0f, 0.0f};
    order(target);
    ASSERT_EQ(sticks().size(), 1u);
    Dynamite& stick = *sticks()[0];
    EXPECT_NEAR(glm::distance(stick.node().position(), start), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(stick.node().localPosition(), kUnderTheSaucer), 0.0f, 1e-5f);
    ASSERT_TRUE(stick.fuseEffect);
    EXPECT_TRUE(stick.fuseEffect->isPlaying());

    order({2.0f, 4.0f, 0.0f});
    EXPECT_EQ(sticks().size(), 2u) << "one stick per order, with no cooldown";

    // Thrown along the saucer's forward with its scale (1.5) for both the thrower's and the target's up:
    // the curve bends through start + 2 f and start + 4 f, and the stick turns with f as its up.
    const eng::Vec3 f = ufo.node().forward() * 1.5f;
    eng::Vec3 expected = start;
    for (int frame = 1; frame <= 20; ++frame) {
        game.step();
        float v = 0.5f - 0.5f * std::cos(eng::kPi * static_cast<float>(frame * kDt));
        float u = 1.0f - v;
        expected = u * u * u * expected + 3.0f * u * u * v * (start + 2.0f * f) +
                   3.0f * u * v * v * (start + 4.0f * f) + v * v * v * target;
        ASSERT_LT(glm::distance(stick.node().position(), expected), 1e-3f) << "frame " << frame;
    }
    eng::Quat facing = eng::lookRotation(glm::normalize(target - start), f);
    EXPECT_LT(eng::angleBetween(stick.node().rotation(), facing), 0.01f);
    game.step();
    EXPECT_EQ(stick.node().parent(), &ufo.node()) << "the stick flies as the saucer's child";
    EXPECT_NEAR(glm::distance(stick.node().position(), target), 0.0f, 1e-3f);
}

TEST_F(UfoTest, AfterTheCoreExplodesItDisappearsAndThrowsNoMore) {
    Hub::emit(HubEvent::NoPlayer);
    order({0.0f, 5.0f, 0.0f});
    ASSERT_EQ(sticks().size(), 1u);

    Hub::emit(HubEvent::CoreExplosionBegin);
    EXPECT_TRUE(ufo.ended());
    EXPECT_FALSE(modelShown());
    order({0.0f, 5.0f, 0.0f});
    order({1.0f, 5.0f, 0.0f});
    EXPECT_EQ(sticks().size(), 1u);
}

}  // namespace
}  // namespace game
