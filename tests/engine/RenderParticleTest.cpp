#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "TestEngine.h"
#include "engine/math/Random.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Node.h"

namespace eng {
namespace {

// Frames of 0.1 s make the counts exact.
class RenderParticleTest : public ::testing::Test {
  protected:
    RenderParticleTest() : test(0.1) {
        node = test.scene().createNode("Effect");
        effect = &node->addComponent<ParticleSystem>();
        effect->rate = 0.0f;
        effect->lifetime = 0.55f;
        effect->looping = false;
        effect->duration = 1.0f;
    }
    TestEngine test;
    std::shared_ptr<Node> node;
    ParticleSystem* effect = nullptr;
};

TEST_F(RenderParticleTest, BurstsFireOncePerCycleAtTheirTime) {
    effect->bursts = {{0.0f, 5}, {0.25f, 3}};
    effect->lifetime = 10.0f;
    test.step();  // starts and plays: the burst at 0 is out, the frame's 0.1 s passed
    EXPECT_EQ(effect->particleCount(), 5u);
    test.step(2);  // 0.3 s: the second burst is out
    EXPECT_EQ(effect->particleCount(), 8u);
    test.step(10);  // past the duration: not looping, nothing more
    EXPECT_EQ(effect->particleCount(), 8u);
    EXPECT_FALSE(effect->isPlaying());

    effect->looping = true;
    effect->clear();
    effect->play();  // 5 at once
    test.step(10);   // one full cycle: 3 at 0.25, then 5 again as the next cycle begins
    EXPECT_EQ(effect->particleCount(), 13u);
}

TEST_F(RenderParticleTest, AnEffectWithNothingToShowLeavesTheUpdatePhaseUntilItPlays) {
    effect->bursts = {{0.0f, 2}};
    effect->lifetime = 0.25f;
    effect->duration = 0.1f;
    test.step();
    EXPECT_EQ(test.scene().updatingCount(), 1u);
    test.step(3);
    EXPECT_FALSE(effect->isAlive());
    EXPECT_EQ(test.scene().updatingCount(), 0u);
    effect->play();
    test.step();
    EXPECT_EQ(test.scene().updatingCount(), 1u);
    EXPECT_GT(effect->time(), 0.0f);
}

TEST_F(RenderParticleTest, RateAndLifetimeOnTheVirtualClock) {
    effect->rate = 20.0f;  // two per frame
    test.step(2);
    EXPECT_EQ(effect->particleCount(), 4u);
    // Each lives 0.55 s: the count settles at the six pairs aged 0 to 0.5 s.
    test.step(5);
    EXPECT_EQ(effect->particleCount(), 12u);
    for (const Particle& p : effect->particles())
        EXPECT_LT(p.age, 0.55f);
    // Once stopped, those in flight live out their time, then the effect is done.
    effect->stop();
    test.step();
    EXPECT_GT(effect->particleCount(), 0u);
    EXPECT_TRUE(effect->isAlive());
    test.step(6);
    EXPECT_EQ(effect->particleCount(), 0u);
    EXPECT_FALSE(effect->isAlive());
}

TEST_F(RenderParticleTest, ParticlesFlyFallAndChangeOverTheirLife) {
    effect->bursts = {{0.0f, 50}};
    effect->speed = 2.0f;
    effect->spread = 0.0f;
    effect->gravity = 10.0f;
    effect->startSize = 1.0f;
    effect->endSize = 0.0f;
    effect->startColor = {1, 0, 0, 1};
    effect->endColor = {0, 0, 1, 0};
    effect->lifetime = 1.0f;
    node->setLocalPosition({1, 2, 3});
    test.step(5);  // 0.5 s after the burst
    ASSERT_EQ(effect->particleCount(), 50u);
    for (const Particle& p : effect->particles()) {
        EXPECT_NEAR(p.position.x, 1.0f, 1e-4f);
        EXPECT_LT(p.velocity.y, 2.0f - 4.9f);  // thrown straight up, slowed by gravity
        EXPECT_NEAR(p.size, 0.5f, 1e-4f);
        EXPECT_NEAR(p.color.r, 0.5f, 1e-4f);
        EXPECT_NEAR(p.color.a, 0.5f, 1e-4f);
    }
}

TEST_F(RenderParticleTest, RestartClearsMovesAndPlaysAgain) {
    effect->bursts = {{0.0f, 4}};
    effect->lifetime = 10.0f;
    test.step(20);
    EXPECT_FALSE(effect->isPlaying());
    effect->restart({5, 0, 0});
    EXPECT_TRUE(effect->isPlaying());
    EXPECT_EQ(effect->particleCount(), 4u);
    EXPECT_EQ(node->position(), Vec3(5, 0, 0));
    for (const Particle& p : effect->particles())
        EXPECT_EQ(p.position, Vec3(5, 0, 0));
}

// A broken block's chunks: two colours in one burst, each bit tumbling at its own pace towards the end
// colour.
TEST_F(RenderParticleTest, ABurstMixesItsTwoStartColoursAndEachBitTumbles) {
    effect->bursts = {{0.0f, 400}};
    effect->maxParticles = 400;
    effect->lifetime = 10.0f;
    effect->startColor = Vec4(1, 0, 0, 1);
    effect->altStartColor = Vec4(0, 1, 0, 1);
    effect->altShare = 0.25f;
    effect->endColor = Vec4(0, 0, 1, 1);
    effect->spin = 360.0f;
    test.step();
    int alt = 0;
    std::vector<float> angles;
    for (const Particle& p : effect->particles()) {
        alt += p.startColor == effect->altStartColor ? 1 : 0;
        EXPECT_LE(std::abs(p.angularSpeed), 2.0f * kPi + 1e-4f);
        angles.push_back(p.angle);
    }
    EXPECT_NEAR(alt, 100, 35);
    test.step(50);  // half their life
    size_t turned = 0;
    for (size_t i = 0; i < effect->particles().size(); ++i) {
        const Particle& p = effect->particles()[i];
        turned += std::abs(p.angle - angles[i]) > 1e-3f ? 1 : 0;
        EXPECT_NEAR(p.color.b, 0.5f, 0.02f);
        EXPECT_NEAR(p.color.g, p.startColor.g * 0.5f, 0.02f) << "each fades from its own start colour";
    }
    EXPECT_GT(turned, 390u);
}

// Effects are only seen: a burst, however large, leaves the gameplay stream where it was.
TEST_F(RenderParticleTest, ABurstDrawsNothingFromTheGameplayStream) {
    Random::shared().seed(7);
    const float untouched = Random::shared().value();
    Random::shared().seed(7);
    effect->bursts = {{0.0f, 50}};
    effect->spin = 90.0f;
    effect->altShare = 0.5f;
    test.step(3);
    EXPECT_EQ(effect->particleCount(), 50u);
    EXPECT_EQ(Random::shared().value(), untouched);
}

}  // namespace
}  // namespace eng
