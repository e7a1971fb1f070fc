#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "TestEngine.h"
#include "app/GameComponents.h"
#include "core/DataHandler.h"
#include "core/Hub.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Scene.h"
#include "engine/tween/Tweens.h"
#include "mining/Block.h"
#include "mining/Dynamite.h"
#include "mining/Player.h"

namespace game {
namespace {

constexpr double kDt = 0.05;

// Small worlds of flat blocks stacked along world y (their forward axis), each with one convex hull on
// "Target" two levels below the block and a ray point at its centre, so a block is covered exactly when
// another lies right above it.
class DynamiteTest : public ::testing::Test {
  protected:
    DynamiteTest() : t(kDt, gameComponentRegistry()) { populate(); }

    // The hub (a new one forgets the listeners of the scene before), the store, and the spies.
    void populate() {
        heard.clear();
        auto hub = t.scene().createNode("Hub");
        hub->addComponent<Hub>();
        hub->addComponent<DataHandler>();
        for (HubEvent e : {HubEvent::DynamiteExplosion, HubEvent::CoreExplosionBegin, HubEvent::LevelFailed})
            Hub::on(e, HubCallback::function([this, e](const std::any&) { ++heard[e]; }));
    }

    // A block of `width` by `width` across and `thickness` deep, centred at `centre`.
    Block& addBlock(const eng::Vec3& centre, float thickness, float health, float width = 1.0f) {
        auto node = t.scene().createNode("Block");
        node->setPosition(centre);
        node->setRotation(eng::fromToRotation(eng::kForward, eng::kUp));
        auto inner = node->createChild("Inner");
        auto model = inner->createChild("Model");
        auto broken = inner->createChild("BrokenModel");
        broken->setActive(false);
        auto shape = inner->createChild("Shape");
        auto ray = inner->createChild("Ray");
        float w = width * 0.5f, d = thickness * 0.5f;
        std::vector<eng::Vec3> corners;
        for (float x : {-w, w})
            for (float y : {-w, w})
                for (float z : {-d, d})
                    corners.emplace_back(x, y, z);
        shape->attach(eng::Collider::convex(corners, "Target"));
        auto& block = node->addComponent<Block>();
        block.initialHealth = health;
        block.inner = inner;
        block.model = model;
        block.brokenModel = broken;
        block.rayPoints = {ray};
        return block;
    }

    Dynamite& addStick(const eng::Vec3& position, float radius) {
        auto node = t.scene().createNode("Stick");
        node->setPosition(position);
        auto& stick = node->addComponent<Dynamite>();
        stick.explosionRadius = radius;
        stick.model = node->createChild("Model");
        auto effect = node->createChild("Explosion");
        auto& explosion = effect->addComponent<eng::ParticleSystem>();
        explosion.playOnStart = false;
        explosion.duration = 0.5f;
        stick.effect = effect->getShared<eng::ParticleSystem>();
        auto fuse = node->createChild("Fuse");
        fuse->addComponent<eng::ParticleSystem>().playOnStart = false;
        stick.fuseEffect = fuse->getShared<eng::ParticleSystem>();
        return stick;
    }

    // The miner's rig: the pivot with Player at the centre, the body's capsule (radius 0.25, along y)
    // at `bodyPosition`.
    Player& addMiner(const eng::Vec3& bodyPosition) {
        auto pivot = t.scene().createNode("Miner");
        auto body = pivot->createChild("Body");
        body->setPosition(bodyPosition);
        body->attach(eng::Collider::capsule(0.25f, 1.0f, "Player"));
        auto& miner = pivot->addComponent<Player>();
        miner.body = body;
        miner.sideCapsuleCollider = body->getShared<eng::Collider>();
        return miner;
    }

    static bool destroyed(const Block& block) { return block.currentHealth() <= 0.0f; }

    eng::TestEngine t;
    std::map<HubEvent, int> heard;
};

TEST_F(DynamiteTest, FlightEndsOnTheTargetFacingItThenRestsAndBlows) {
    struct Case {
        eng::Vec3 start, up, target, targetUp;
    };
    const Case cases[] = {
        {{0, 5, 0}, {0, 1, 0}, {3, 2, 1}, {1, 0, 0}},
        {{-2, 1, 4}, {0, 0.5f, -0.5f}, {6, -3, 2}, {0, 2, 0}},
    };
    for (const Case& c : cases) {
        Dynamite& stick = addStick(c.start, 0.1f);
        t.step();
        stick.Throw(c.up, c.target, c.targetUp);
        t.step(10);
        eng::Vec3 straight = glm::mix(c.start, c.target, 0.5f);
        EXPECT_GT(glm::distance(stick.node().position(), straight), 0.1f) << "the path is a curve";
        t.step(10);
        EXPECT_LT(glm::distance(stick.node().position(), c.target), 1e-4f) << "on the target after 1 s";
        eng::Quat facing = eng::lookRotation(glm::normalize(c.target - c.start), c.up);
        EXPECT_LT(eng::angleBetween(stick.node().rotation(), facing), 0.01f) << "turned in the same second";

        int blasts = heard[HubEvent::DynamiteExplosion];
        t.step(5);
        EXPECT_TRUE(stick.model->activeSelf()) << "rests 0.3 s";
        EXPECT_EQ(heard[HubEvent::DynamiteExplosion], blasts);
        t.step(2);
        EXPECT_EQ(heard[HubEvent::DynamiteExplosion], blasts + 1);
        EXPECT_EQ(stick.node().position(), c.target);
        EXPECT_FALSE(stick.model->activeSelf());
        EXPECT_FALSE(stick.fuseEffect->node().activeSelf());
        EXPECT_TRUE(stick.effect->isPlaying());
    }
}

// Both control points hang off the start: 2 along the thrower's up, 4 along the target's up. Every frame
// the curve is taken again from where the stick stands, at the eased progress of the flight.
TEST_F(DynamiteTest, TheFlightBendsThroughControlPointsTakenFromTheStart) {
    const eng::Vec3 start(0, 5, 0), up(0, 1, 0), target(3, 2, 1), targetUp(1, 0, 0);
    eng::Tweens::setDefaultEase(eng::Ease::InOutSine);  // as the game flow controller sets it
    Dynamite& stick = addStick(start, 0.1f);
    t.step();
    stick.Throw(up, target, targetUp);
    const eng::Vec3 launch = start + 2.0f * up, arrival = start + 4.0f * targetUp;
    eng::Vec3 expected = start;
    for (int frame = 1; frame <= 10; ++frame) {
        t.step();
        float v = 0.5f - 0.5f * std::cos(eng::kPi * static_cast<float>(frame * kDt));
        float u = 1.0f - v;
        expected = u * u * u * expected + 3.0f * u * u * v * launch + 3.0f * u * v * v * arrival +
                   v * v * v * target;
        EXPECT_LT(glm::distance(stick.node().position(), expected), 1e-3f) << "frame " << frame;
    }
}

TEST_F(DynamiteTest, StickIsRemovedOnceTheExplosionHasRun) {
    Dynamite& stick = addStick({0, 0, 0}, 0.1f);
    std::weak_ptr<eng::Node> node = stick.node().shared_from_this();
    t.step();
    stick.Throw({0, 1, 0}, {1, 0, 0}, {0, 1, 0});
    t.step(27);  // 1.3 s and one frame: blown
    ASSERT_TRUE(stick.effect->isPlaying());
    t.step(8);  // the effect lasts 0.5 s
    EXPECT_FALSE(node.expired());
    EXPECT_FALSE(node.lock()->isRemoved());
    t.step(4);
    EXPECT_TRUE(node.expired() || node.lock()->isRemoved());
    EXPECT_EQ(heard[HubEvent::DynamiteExplosion], 1);
}

// Eight thin layers under the stick, all within its reach: each pass destroys the top one and uncovers
// the next, but the blast stops after five passes, one per frame. A tough block beside the column is
// hit by the first pass and then left alone. The layers are added top first so that the query meets
// them bottom first: a pass that met the top layer first would uncover the next ones and take them in
// the same pass, as the order of the query decides.
TEST_F(DynamiteTest, BlastEatsInOnePassPerFrameForAtMostFivePasses) {
    std::vector<Block*> layers(8);
    for (int i = 7; i >= 0; --i)
        layers[i] = &addBlock({0, 0.1f + 0.2f * i, 0}, 0.2f, 2.0f);
    Block& tough = addBlock({1.2f, 1.5f, 0}, 0.2f, 100.0f);
    Dynamite& stick = addStick({0, 1.6f, 0}, 1.5f);
    t.step();

    auto destroyedCount = [&] {
        int count = 0;
        for (Block* layer : layers)
            count += destroyed(*layer) ? 1 : 0;
        return count;
    };
    stick.Blow();
    EXPECT_EQ(destroyedCount(), 1) << "the first pass runs at once";
    EXPECT_TRUE(destroyed(*layers[7]));
    for (int pass = 2; pass <= 5; ++pass) {
        t.step();
        EXPECT_EQ(destroyedCount(), pass);
    }
    t.step(5);
    EXPECT_EQ(destroyedCount(), 5);
    EXPECT_FALSE(destroyed(*layers[2]));
    EXPECT_FLOAT_EQ(tough.currentHealth(), 70.0f) << "damaged once per blast";
    EXPECT_EQ(heard[HubEvent::DynamiteExplosion], 1);
}

TEST_F(DynamiteTest, BlastReachesOnlyShapesWithinItsRadius) {
    Block& near = addBlock({0, 0, 0}, 0.2f, 2.0f);
    Block& far = addBlock({2.0f, 0, 0}, 0.2f, 2.0f);  // its edge 1.5 away
    Dynamite& stick = addStick({0, 0.1f, 0}, 1.45f);
    t.step();
    stick.Blow();
    EXPECT_TRUE(destroyed(near));
    EXPECT_FLOAT_EQ(far.currentHealth(), 2.0f);
    t.step(3);
    EXPECT_FLOAT_EQ(far.currentHealth(), 2.0f);
}

TEST_F(DynamiteTest, CoreIsHurtOnlyByAStickThatMay) {
    for (bool canHurtCore : {false, true}) {
        heard.clear();
        Block& core = addBlock({0, 10, 10.0f * canHurtCore}, 0.5f, 2.0f);
        core.isCore = true;
        Dynamite& stick = addStick(core.node().position() + eng::Vec3(0, 0.25f, 0), 1.0f);
        stick.canHurtCore = canHurtCore;
        t.step();
        stick.Blow();
        EXPECT_EQ(destroyed(core), canHurtCore);
        EXPECT_EQ(heard[HubEvent::CoreExplosionBegin], canHurtCore ? 1 : 0);
        EXPECT_EQ(heard[HubEvent::DynamiteExplosion], 1);
    }
}

// The blast that destroys nothing looks for the miner in the same frame; one that destroys blocks,
// after its last pass.
TEST_F(DynamiteTest, MinerWithinReachIsThrownAwayAndTheLevelFails) {
    struct Case {
        float offset;  // from the stick to the capsule's axis; the capsule's radius is 0.25
        bool thrown;
    };
    for (Case c : {Case{1.2f, true}, Case{1.3f, false}}) {
        t.engine().resetScene();
        populate();
        Player& miner = addMiner({0, 5, 0});
        Dynamite& stick = addStick({c.offset, 5, 0}, 1.0f);
        t.step();
        eng::Vec3 before = miner.body->position();
        stick.Blow();
        EXPECT_EQ(miner.gameEnded(), c.thrown) << c.offset;
        EXPECT_EQ(heard[HubEvent::LevelFailed], c.thrown ? 1 : 0);
        t.step(6);
        if (!c.thrown)
            continue;
        eng::Vec3 flight = miner.body->position() - before;
        EXPECT_GT(glm::length(flight), 3.0f);
        EXPECT_GT(glm::dot(glm::normalize(flight), glm::normalize(before - stick.node().position())), 0.999f)
            << "flung straight away from the stick";
    }
}

TEST_F(DynamiteTest, MinerIsCheckedAfterTheLastPass) {
    Block& block = addBlock({0.9f, 4.4f, 0}, 0.2f, 2.0f);
    Player& miner = addMiner({0, 5, 0});
    Dynamite& stick = addStick({0.9f, 4.5f, 0}, 1.0f);
    t.step();
    stick.Blow();
    EXPECT_TRUE(destroyed(block));
    EXPECT_FALSE(miner.gameEnded()) << "a pass destroyed a block: the blast goes on next frame";
    t.step();
    EXPECT_TRUE(miner.gameEnded());
    EXPECT_EQ(heard[HubEvent::LevelFailed], 1);
}

TEST_F(DynamiteTest, TemplateStickFliesBlowsAndGoes) {
    auto stickTemplate = t.engine().content().loadTemplate("mining/Dynamite");
    auto node = t.scene().instantiate(stickTemplate);
    node->setPosition({0, 3, 0});
    auto* stick = node->getComponent<Dynamite>();
    ASSERT_NE(stick, nullptr);
    std::weak_ptr<eng::Node> weak = node;
    node.reset();
    t.step();
    stick->LightFuse();
    EXPECT_TRUE(stick->fuseEffect->isPlaying());
    stick->Throw({0, 1, 0}, {2, 0, 0}, {0, 1, 0});
    t.step(27);
    EXPECT_FALSE(stick->model->activeSelf());
    EXPECT_FALSE(stick->fuseEffect->node().activeSelf());
    std::vector<eng::ParticleSystem*> layers;
    stick->effect->node().getComponentsInChildren(layers);
    EXPECT_GT(layers.size(), 1u);
    for (auto* layer : layers)
        EXPECT_TRUE(layer->isPlaying() || layer->particleCount() > 0);
    t.step(static_cast<int>(stick->effect->duration / kDt) + 2);
    EXPECT_TRUE(weak.expired() || weak.lock()->isRemoved());
}

}  // namespace
}  // namespace game
