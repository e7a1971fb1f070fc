#include <gtest/gtest.h>

#include <any>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TestEngine.h"
#include "app/GameComponents.h"
#include "core/Constants.h"
#include "core/DataHandler.h"
#include "core/Hub.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Log.h"
#include "engine/render/Camera.h"
#include "engine/scene/Content.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UIDocument.h"
#include "engine/ui/UIScreen.h"
#include "input/TouchHandler.h"
#include "mining/Block.h"
#include "mining/Dynamite.h"
#include "mining/DynamiteOrder.h"
#include "mining/Player.h"
#include "shop/BuyOrder.h"
#include "shop/ItemHandler.h"
#include "ui/PauseMenu.h"
#include "ui/StallHint.h"

namespace game {
namespace {

using eng::Node;
using eng::Vec2;
using eng::Vec3;

constexpr float kDt = 1.0f / 60.0f;
constexpr float kGround = 5.0f;  // height of the top of the ground block under the miner

// A small piece of planet around its top: flat box blocks whose forward axis (the outward direction)
// is world y, each with one hull on "Target" two levels below the block and one ray point, so a block
// is covered exactly when another lies right above its ray point. The miner stands at the top facing +z.
class PlayerActionsTest : public ::testing::Test {
  protected:
    PlayerActionsTest() : t(kDt, gameComponentRegistry()) {}

    void SetUp() override {
        auto hub = t.scene().createNode("Hub");
        hub->addComponent<Hub>();
        hub->addComponent<DataHandler>().resetData = true;
        t.scene().createNode("Input")->addComponent<TouchHandler>();
        for (HubEvent e : {HubEvent::LevelFailed, HubEvent::CoreExplosionBegin})
            Hub::on(e, HubCallback::function([this, e](const std::any&) { ++heard[e]; }));
        eng::Log::clear();
    }

    // A box `size` across (x, z) and `thickness` deep whose top face is at `top`, centred over (x, z).
    // Its ray point sits at `rayPoint` (world x and z, at the block's middle height). A `slope` lowers
    // the top face towards +z by that much per unit.
    Block& addBlock(float x, float z, float top, Vec2 size, float thickness, float health, Vec2 rayPoint,
                    float slope = 0.0f) {
        auto node = t.scene().createNode("Block");
        node->setPosition(Vec3(x, top - thickness * 0.5f, z));
        node->setRotation(eng::fromToRotation(eng::kForward, eng::kUp));
        auto inner = node->createChild("Inner");
        auto model = inner->createChild("Model");
        auto broken = inner->createChild("BrokenModel");
        broken->setActive(false);
        auto shape = inner->createChild("Shape");
        std::vector<Vec3> corners;
        for (float dx : {-size.x * 0.5f, size.x * 0.5f})
            for (float dz : {-size.y * 0.5f, size.y * 0.5f})
                for (float dy : {-thickness * 0.5f, thickness * 0.5f})
                    corners.push_back(node->inverseTransformPoint(
                        node->position() + Vec3(dx, dy - (dy > 0.0f ? slope * (z + dz) : 0.0f), dz)));
        shape->attach(eng::Collider::convex(corners, "Target"));
        auto ray = inner->createChild("Ray");
        ray->setPosition(Vec3(rayPoint.x, top - thickness * 0.5f, rayPoint.y));
        auto& block = node->addComponent<Block>();
        block.initialHealth = health;
        block.inner = inner;
        block.model = model;
        block.brokenModel = broken;
        block.rayPoints = {ray};
        return block;
    }
    Block& addGround(float health = 100.0f) {
        return addBlock(0.0f, 0.0f, kGround, Vec2(4.0f), 1.0f, health, Vec2(0.0f));
    }

    // The game's own miner, standing on the ground.
    // A catalogue with one pickaxe to equip, "iron_pickaxe".
    void addIronPickaxeToTheCatalogue() {
        auto& catalogue = t.scene().createNode("Items")->addComponent<ItemHandler>();
        ItemData iron;
        iron.id = "iron_pickaxe";
        iron.itemTemplate = t.engine().content().loadTemplate("items/IronPickaxe");
        catalogue.itemData = {iron};
    }

    Player& addMiner() {
        auto pivot = t.scene().instantiate(t.engine().content().loadTemplate("miner/Miner"));
        player = pivot->getComponent<Player>();
        player->body->setLocalPosition(Vec3(0.0f, kGround + 0.01f, 0.0f));
        // Facing +z, whichever way the template turns the miner to face the camera at the start.
        player->body->setLocalRotation(eng::Quat(1.0f, 0.0f, 0.0f, 0.0f));
        return *player;
    }

    // A walking rig with a thin capsule (radius 0.3), so a block can stand within the forward dig ray's
    // reach (0.35) without touching it.
    Player& addThinMiner() {
        auto pivot = t.scene().createNode("Miner");
        auto body = pivot->createChild("Body");
        body->setLocalPosition(Vec3(0.0f, kGround + 0.01f, 0.0f));
        auto capsule = eng::Collider::capsule(0.3f, 1.0f, "Player", Vec3(0.0f, 0.5f, 0.0f));
        body->attach(capsule);
        auto child = [&](const char* name, Vec3 local) {
            auto node = body->createChild(name);
            node->setLocalPosition(local);
            return node;
        };
        Player& p = pivot->addComponent<Player>();
        p.body = body;
        p.sideCapsuleCollider = capsule;
        p.moveSpeed = 1.0f;  // a move barely shifts the miner
        // Step rays above the blocks of the tests, so a move never hops.
        p.lowerRay = child("LowerRay", Vec3(0.0f, 1.2f, 0.0f));
        p.upperRay = child("UpperRay", Vec3(0.0f, 1.3f, 0.0f));
        p.fallRays = {child("FallRay", Vec3(0.0f, 0.5f, 0.0f))};
        p.digRay = child("DigRay", Vec3(0.0f, 0.5f, 0.0f));
        player = &p;
        return p;
    }

    int sticksInScene() {
        std::vector<Dynamite*> sticks;
        t.scene().root().getComponentsInChildren(sticks, true);
        return static_cast<int>(sticks.size());
    }
    void stepFor(float seconds) { t.step(static_cast<int>(std::ceil(seconds / kDt))); }
    float now() { return static_cast<float>(t.engine().clock().realtimeSinceStartup()); }

    static bool damaged(const Block& block) { return block.currentHealth() < block.initialHealth; }

    eng::TestEngine t;
    Player* player = nullptr;
    std::map<HubEvent, int> heard;
};

// The miner faces +z; B stands right in front of its feet. Whether the ground is covered (its ray point
// under B) and whether B is covered (by C on top) decide what it digs.
TEST_F(PlayerActionsTest, DigsTheExposedBlockUnderItsFeetFirstThenTheOneInFront) {
    struct Case {
        const char* name;
        bool groundCovered;
        bool frontCovered;
        int dug;  // 0: the ground, 1: the block in front, -1: nothing
    };
    for (Case c : {Case{"both exposed", false, false, 0}, Case{"ground covered", true, false, 1},
                   Case{"both covered", true, true, -1}}) {
        SCOPED_TRACE(c.name);
        t.engine().resetScene();
        SetUp();
        // The ground falls away a little in front, so the forward ray from the feet leaves its face
        // rather than grazing along it (a ray that starts on a face and runs along it meets it at once).
        Block& ground = addBlock(0.0f, 0.0f, kGround, Vec2(4.0f), 1.0f, 10.0f,
                                 c.groundCovered ? Vec2(0.0f, 0.5f) : Vec2(0.0f, -1.0f), 0.05f);
        // Reaching a little into the ground, so the forward ray from the feet meets its side squarely.
        Block& front = addBlock(0.0f, 0.5f, kGround + 0.5f, Vec2(1.0f, 0.34f), 0.7f, 10.0f, Vec2(0.0f, 0.5f));
        if (c.frontCovered)
            addBlock(0.0f, 0.5f, kGround + 1.0f, Vec2(1.0f, 0.34f), 0.5f, 10.0f, Vec2(0.0f, 0.5f));
        Player& miner = addThinMiner();
        t.step(10);
        EXPECT_EQ(miner.animationState(), AnimationState::Idle) << "before the first move";

        miner.Move(Vec2(0.0f, 1.0f));  // a stop facing +z
        float stoppedAt = miner.lastMoved();
        EXPECT_EQ(miner.animationState(), AnimationState::Run);
        while (now() < stoppedAt + 0.29f)
            t.step();
        EXPECT_EQ(miner.animationState(), AnimationState::Idle) << "idle after 0.05 s, no dig before 0.3 s";
        stepFor(0.03f);

        Block* expected = c.dug == 0 ? &ground : c.dug == 1 ? &front : nullptr;
        EXPECT_EQ(miner.CanDig(), expected);
        EXPECT_EQ(miner.animationState(), expected ? AnimationState::Dig : AnimationState::Idle);
        miner.OnPickaxeHit();
        EXPECT_EQ(damaged(ground), c.dug == 0);
        EXPECT_EQ(damaged(front), c.dug == 1);
        if (expected) {
            EXPECT_FLOAT_EQ(expected->currentHealth(), 10.0f - miner.digDamage);
        }
    }
}

// The game's own miner (capsule radius 0.24, height 0.84) reaches 0.25 below its feet with the dig ray
// (half the height plus five grounded distances, from the dig ray 0.42 up), 0.47 ahead of its feet with
// the forward dig ray (half the radius plus forwardDigDistance 0.35), and 0.34 ahead with its step rays
// (the radius plus 0.1). A block just within each reach counts, one just beyond does not.
TEST_F(PlayerActionsTest, TheMinersDigAndStepRaysReachAsFarAsItsTemplateSays) {
    enum Kind { DigDown, DigAhead, StepUp, ClimbWall };
    struct Case {
        Kind kind;
        float distance;  // below the feet, or ahead of them
        bool reached;
    };
    const Case cases[] = {{DigDown, 0.22f, true},   {DigDown, 0.28f, false},  {DigAhead, 0.44f, true},
                          {DigAhead, 0.50f, false}, {StepUp, 0.31f, true},    {StepUp, 0.37f, false},
                          {ClimbWall, 0.31f, true}, {ClimbWall, 0.37f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " at " << c.distance);
        t.engine().resetScene();
        SetUp();
        Player& miner = addMiner();  // standing over nothing, facing +z, its feet at kGround + 0.01
        const float feet = kGround + 0.01f;
        const Vec2 uncovered(3.0f, 3.0f);
        Block* block = nullptr;
        if (c.kind == DigDown)
            block = &addBlock(0.0f, 0.0f, feet - c.distance, Vec2(1.0f), 0.5f, 10.0f, uncovered);
        else if (c.kind == DigAhead)
            block =
                &addBlock(0.0f, c.distance + 0.25f, feet + 0.3f, Vec2(1.0f, 0.5f), 0.8f, 10.0f, uncovered);
        else
            addBlock(0.0f, c.distance + 0.25f, feet + (c.kind == StepUp ? 0.3f : 1.5f), Vec2(1.0f, 0.5f),
                     2.0f, 10.0f, uncovered);
        const float height = miner.body->localPosition().y;

        if (c.kind == DigDown || c.kind == DigAhead) {
            EXPECT_EQ(miner.CanDig(), c.reached ? block : nullptr);
            continue;
        }
        miner.StepHandling();
        const bool stepped = miner.body->localPosition().y > height;
        const bool climbed = miner.fallSpeed() > 0.0f;
        EXPECT_EQ(stepped, c.reached && c.kind == StepUp);
        EXPECT_EQ(climbed, c.reached && c.kind == ClimbWall);
    }
}

TEST_F(PlayerActionsTest, APickaxeHitAfterTheDigEndedDoesNothing) {
    Block& ground = addGround();
    Player& miner = addThinMiner();
    t.step();
    miner.Move(Vec2(0.0f, 1.0f));
    stepFor(0.4f);
    ASSERT_EQ(miner.animationState(), AnimationState::Dig);
    miner.Move(Vec2(0.0f, 1.0f));
    miner.OnPickaxeHit();
    EXPECT_FALSE(damaged(ground));
}

// The whole chain on the real miner: its dig clip's impacts reach the miner through the relay.
TEST_F(PlayerActionsTest, TheMinersDigAnimationBreaksTheBlockUnderIt) {
    Block& ground = addGround(3.0f);
    Player& miner = addMiner();
    t.step(5);
    miner.Move(Vec2(0.0f, 1.0f));
    stepFor(0.35f);
    ASSERT_EQ(miner.animationState(), AnimationState::Dig);
    EXPECT_EQ(miner.animator->currentState(), "Dig");

    stepFor(0.6f);  // the first impact
    EXPECT_FLOAT_EQ(ground.currentHealth(), 1.0f);
    EXPECT_TRUE(miner.digEffect->isPlaying()) << "a hit that leaves the block standing";
    miner.digEffect->stop();
    for (int frame = 0; frame < 120 && ground.currentHealth() > 0.0f; ++frame)  // the second breaks it
        t.step();
    ASSERT_LE(ground.currentHealth(), 0.0f);
    EXPECT_FALSE(miner.digEffect->isPlaying()) << "the breaking hit leaves it to the block's own chunks";
}

TEST_F(PlayerActionsTest, AThrowTakesTheLastStickDropsOrdersUntilItEndsAndFacesTheTarget) {
    addGround();
    Player& miner = addMiner();
    t.step(5);
    ASSERT_EQ(miner.dynamitePackContent().size(), 3u);
    Dynamite* third = miner.dynamitePackContent()[2].get();
    Dynamite* second = miner.dynamitePackContent()[1].get();

    const Vec3 target(-3.0f, kGround, 0.5f);  // to the miner's left
    Hub::emit(HubEvent::ThrowDynamite, DynamiteOrder{target, eng::kUp});
    EXPECT_TRUE(miner.throwing());
    EXPECT_EQ(miner.animationState(), AnimationState::Throw);
    EXPECT_EQ(miner.dynamiteInHand(), third);
    EXPECT_EQ(miner.dynamitePackContent().size(), 2u);
    EXPECT_EQ(third->node().parent(), miner.leftHand.get());
    EXPECT_TRUE(third->fuseEffect->isPlaying());
    Vec3 facing = miner.body->forward();
    EXPECT_NEAR(facing.y, 0.0f, 1e-4f) << "the turn is a pure yaw";
    EXPECT_GT(glm::dot(facing, glm::normalize(Vec3(target.x, 0.0f, target.z))), 0.999f);

    Hub::emit(HubEvent::ThrowDynamite, DynamiteOrder{Vec3(3.0f, kGround, 0.0f), eng::kUp});
    EXPECT_EQ(miner.dynamitePackContent().size(), 2u) << "an order during a throw is dropped";
    EXPECT_EQ(miner.dynamiteInHand(), third);
    const eng::Quat pivotBefore = miner.node().rotation();
    const eng::Quat bodyBefore = miner.body->localRotation();
    miner.Move(Vec2(1.0f, 0.0f));
    EXPECT_EQ(miner.node().rotation(), pivotBefore) << "a drag during a throw does not walk";
    EXPECT_EQ(miner.body->localRotation(), bodyBefore) << "nor turn the miner";

    stepFor(0.5f);  // the release
    EXPECT_EQ(third->node().parent(), nullptr) << "the stick has left the miner";
    EXPECT_EQ(miner.dynamiteInHand(), nullptr);
    const Vec3 flyingAt = third->node().position();
    miner.OnThrowDynamite();  // a second release event in the same throw
    EXPECT_EQ(miner.dynamitePackContent().size(), 2u) << "finds the hand empty";
    EXPECT_EQ(third->node().position(), flyingAt);
    stepFor(0.45f);  // the end of the throw
    EXPECT_FALSE(miner.throwing());
    EXPECT_EQ(miner.animationState(), AnimationState::Idle);
    stepFor(0.6f);  // the flight is over, the blast still to come
    EXPECT_LT(glm::distance(third->node().position(), target), 1e-3f);

    Hub::emit(HubEvent::ThrowDynamite, DynamiteOrder{target, eng::kUp});
    EXPECT_EQ(miner.dynamiteInHand(), second);
    miner.OnThrowComplete();
    Hub::emit(HubEvent::ThrowDynamite, DynamiteOrder{target, eng::kUp});
    miner.OnThrowComplete();
    ASSERT_TRUE(miner.dynamitePackContent().empty());
    Hub::emit(HubEvent::ThrowDynamite, DynamiteOrder{target, eng::kUp});
    EXPECT_FALSE(miner.throwing()) << "an empty pack throws nothing";
}

TEST_F(PlayerActionsTest, BoughtSticksFlyFromTheStandIntoTheNextSlots) {
    addGround();
    Player& miner = addMiner();
    t.step(5);
    const Vec3 spawn(2.0f, 7.0f, 1.0f);
    Hub::emit(HubEvent::Buy, BuyOrder{ItemType::Pickaxe, 10, spawn});
    EXPECT_EQ(miner.dynamitePackContent().size(), 3u) << "a pickaxe bought at a stand is not the miner's";
    for (int bought = 0; bought < 2; ++bought) {
        Hub::emit(HubEvent::Buy, BuyOrder{ItemType::Dynamite, 10, spawn});
        EXPECT_LT(glm::distance(miner.dynamitePackContent().back()->node().position(), spawn), 1e-4f);
    }
    ASSERT_EQ(miner.dynamitePackContent().size(), 5u);
    stepFor(0.35f);
    for (size_t n = 0; n < 5; ++n) {
        Node& stick = miner.dynamitePackContent()[n]->node();
        EXPECT_EQ(stick.parent(), miner.dynamitePack.get());
        float s = stick.localScale().x;
        Vec3 slot = Vec3(0.0f, 0.02f, 0.01f + 0.07f * static_cast<float>(n)) * s;
        EXPECT_LT(glm::distance(stick.localPosition(), slot), 1e-4f) << "slot " << n;
    }
}

TEST_F(PlayerActionsTest, AnEquippedPickaxeTakesTheOldOnesPlaceInTheHand) {
    addIronPickaxeToTheCatalogue();
    addGround();
    Player& miner = addMiner();
    t.step();
    Node& hand = *miner.rightHand;
    Node* old = hand.child(0);
    Vec3 grip = old->localPosition();
    eng::Quat turn = old->localRotation();

    Hub::emit(HubEvent::EquipPickaxe, std::string("iron_pickaxe"));
    t.step();
    ASSERT_EQ(hand.childCount(), 1u);
    Node* held = hand.child(0);
    EXPECT_NE(held, old);
    EXPECT_EQ(held->name(), "IronPickaxe");
    EXPECT_LT(glm::distance(held->localPosition(), grip), 1e-5f);
    EXPECT_LT(eng::angleBetween(held->localRotation(), turn), 0.01f);

    // With an empty hand the new pickaxe stays where it was attached.
    t.scene().removeNow(*held);
    eng::Log::clear();
    Hub::emit(HubEvent::EquipPickaxe, std::string("iron_pickaxe"));
    ASSERT_FALSE(eng::Log::lines().empty());
    EXPECT_EQ(eng::Log::lines().back().text, "No old pickaxe");
    t.step();
    EXPECT_EQ(hand.childCount(), 1u);
}

TEST_F(PlayerActionsTest, ABlastFlingsTheMinerOffThePlanetAndTheLevelFails) {
    addGround();
    Player& miner = addMiner();
    t.step(5);
    Node& body = *miner.body;
    const Vec3 start = body.position();
    const Vec3 away = glm::normalize(Vec3(1.0f, 1.0f, 0.0f));

    miner.ThrowAway(away, Dynamite::kThrowAwaySpeed);
    EXPECT_TRUE(miner.gameEnded());
    EXPECT_EQ(heard[HubEvent::LevelFailed], 1);
    Hub::emit(HubEvent::ThrowDynamite, DynamiteOrder{Vec3(3.0f, kGround, 0.0f), eng::kUp});
    EXPECT_FALSE(miner.throwing()) << "no more orders";

    float flight = 20.0f / Dynamite::kThrowAwaySpeed;  // 1.67 s
    stepFor(flight * 0.25f + 0.02f);
    EXPECT_LT(eng::angleBetween(body.localRotation(), eng::euler(180.0f, 0.0f, 180.0f)), 0.1f)
        << "the tumble is over in the first quarter of the flight";
    EXPECT_TRUE(body.activeSelf());
    stepFor(flight * 0.75f + 0.05f);
    EXPECT_LT(glm::distance(body.position(), start + away * 20.0f), 1e-3f);
    EXPECT_FALSE(body.activeSelf());
}

// A blast that breaks the core wins the level; the same blast catching the miner must not then fail it.
TEST_F(PlayerActionsTest, ABlastThatBreaksTheCoreDoesNotAlsoFailTheLevel) {
    addGround();
    Block& core = addBlock(3.0f, 0.0f, kGround - 1.0f, Vec2(1.0f), 0.5f, 1.0f, Vec2(3.0f, 0.0f));
    core.isCore = true;
    Player& miner = addMiner();
    auto stickNode = t.scene().instantiate(t.engine().content().loadTemplate("mining/Dynamite"));
    stickNode->setPosition(Vec3(2.5f, kGround - 0.75f, 0.0f));
    Dynamite& stick = *stickNode->getComponent<Dynamite>();
    stick.canHurtCore = true;
    stick.explosionRadius = 3.0f;  // the miner is within reach
    t.step(5);

    stick.Blow();
    t.step(6);
    EXPECT_LE(core.currentHealth(), 0.0f);
    EXPECT_EQ(heard[HubEvent::CoreExplosionBegin], 1);
    EXPECT_EQ(heard[HubEvent::LevelFailed], 0);
    EXPECT_EQ(miner.animationState(), AnimationState::Dance);
}

TEST_F(PlayerActionsTest, OnTheCoreExplosionTheMinerDancesLevitatesAndTakesNoMoreOrders) {
    addGround();
    Player& miner = addMiner();
    t.step(5);
    Node& body = *miner.body;
    const Vec3 target = body.position() + Vec3(0.0f, 20.0f, 0.0f);

    eng::Log::clear();
    Hub::emit(HubEvent::CoreExplosionBegin);
    ASSERT_FALSE(eng::Log::lines().empty());
    EXPECT_EQ(eng::Log::lines().front().text, "Core explosion begin");
    EXPECT_EQ(miner.animationState(), AnimationState::Dance);
    EXPECT_EQ(miner.animator->currentState(), "Dance");
    EXPECT_TRUE(miner.gameEnded());
    Hub::emit(HubEvent::ThrowDynamite, DynamiteOrder{Vec3(3.0f, kGround, 0.0f), eng::kUp});
    EXPECT_FALSE(miner.throwing());
    EXPECT_EQ(miner.dynamitePackContent().size(), 3u);

    const float startY = body.localPosition().y;
    stepFor(Constants::CoreExplosionDuration * 0.5f);
    // Sine in: halfway through the time, under a third of the way up.
    EXPECT_NEAR(body.localPosition().y - startY, 20.0f * (1.0f - std::cos(glm::half_pi<float>() * 0.5f)),
                0.6f)
        << "rising slowly at first";
    EXPECT_TRUE(body.activeSelf());
    stepFor(Constants::CoreExplosionDuration * 0.5f + 0.05f);
    EXPECT_LT(glm::distance(body.localPosition(), target), 1e-3f);
    EXPECT_FALSE(body.activeSelf());

    // The miner still takes what it is given, though it is gone from play.
    Hub::emit(HubEvent::Buy, BuyOrder{ItemType::Dynamite, 10, Vec3(0.0f)});
    EXPECT_EQ(miner.dynamitePackContent().size(), 4u);
}

TEST_F(PlayerActionsTest, WithoutAPlayerTheMinerIsRemovedAndLaterEventsLeaveItAlone) {
    addIronPickaxeToTheCatalogue();
    addGround();
    Player& miner = addMiner();
    std::weak_ptr<Node> rig = miner.node().weak_from_this();
    t.step(5);
    ASSERT_EQ(sticksInScene(), 3);
    const size_t explosionListeners = Hub::listenerCount(HubEvent::CoreExplosionBegin);

    Hub::emit(HubEvent::NoPlayer);
    EXPECT_EQ(Hub::listenerCount(HubEvent::CoreExplosionBegin), explosionListeners - 1)
        << "the miner leaves the explosion's listeners at once";
    t.step();
    ASSERT_TRUE(rig.expired() || rig.lock()->isRemoved());
    EXPECT_EQ(sticksInScene(), 0);
    EXPECT_EQ(Hub::listenerCount(HubEvent::ThrowDynamite), 0u);

    eng::Log::clear();
    Hub::emit(HubEvent::Buy, BuyOrder{ItemType::Dynamite, 10, Vec3(0.0f)});
    Hub::emit(HubEvent::EquipPickaxe, std::string("iron_pickaxe"));
    Hub::emit(HubEvent::CoreExplosionBegin);
    Hub::emit(HubEvent::NoPlayer);
    t.step(3);
    EXPECT_EQ(sticksInScene(), 0) << "no stick for a removed miner";
    std::vector<Node*> pickaxes;
    for (const auto& top : t.scene().root().children())
        if (top->name() == "IronPickaxe")
            pickaxes.push_back(top.get());
    EXPECT_TRUE(pickaxes.empty()) << "no pickaxe for a removed miner";
    for (const eng::LogLine& line : eng::Log::lines()) {
        EXPECT_NE(line.text, "No old pickaxe");
        EXPECT_NE(line.text, "Core explosion begin");
    }
}

// Stuck on a covered block, the miner is shown the way 3 s after it stopped: to the nearest uncovered
// block it has room to stand on. Nearer ones are passed over: B1 is open to the sky by its ray point but
// a low ceiling hangs over it (a hole narrower than the miner), and the ceiling is covered itself.
//
//        cover (top 8, over the ray points of the ground and the ceiling)
//   ceiling (5.5-5.7)
//   B1 (x -2.5)     ground (the miner, covered)     B2 (z 3, the way on)
TEST_F(PlayerActionsTest, AStuckMinerIsShownTheNearestBlockItHasRoomToDig) {
    addBlock(0.0f, 0.0f, kGround, Vec2(4.0f), 1.0f, 10.0f, Vec2(1.5f, 0.0f));
    addBlock(1.5f, 0.0f, 8.0f, Vec2(0.6f), 0.3f, 10.0f, Vec2(1.5f, 0.0f));
    addBlock(-2.5f, 0.0f, kGround, Vec2(1.0f), 1.0f, 10.0f, Vec2(-2.9f, 0.0f));
    addBlock(-2.5f, 0.0f, 5.7f, Vec2(0.6f), 0.2f, 10.0f, Vec2(1.5f, 0.0f));
    Block& wayOn = addBlock(0.0f, 3.0f, kGround, Vec2(1.0f), 1.0f, 10.0f, Vec2(0.0f, 3.0f));
    Player& miner = addThinMiner();
    auto eye = t.scene().createNode("Camera");
    eye->setPose(Vec3(0.0f, 20.0f, 0.0f), eng::euler(90.0f, 0.0f, 0.0f));  // screen up: +z
    eye->addComponent<eng::Camera>();
    auto hud = std::make_shared<Node>("Hud");
    auto& document = hud->addComponent<eng::UIDocument>();
    document.source = "ui/Hud.xml";
    auto& hint = hud->addComponent<StallHint>();
    hint.player = miner.node().shared_from_this();
    t.scene().add(hud);
    eng::Element& hand = *document.root().find<eng::Element>("HintHand");
    t.step(10);
    EXPECT_FALSE(hint.shown()) << "before the first move the tutorial hand does the inviting";

    miner.Move(Vec2(0.0f, 1.0f));
    float stoppedAt = miner.lastMoved();
    while (now() < stoppedAt + 2.9f)
        t.step();
    ASSERT_EQ(miner.CanDig(), nullptr);
    EXPECT_FALSE(hint.shown());
    stepFor(0.15f);
    ASSERT_TRUE(hint.shown());
    EXPECT_EQ(hint.target(), &wayOn);
    EXPECT_TRUE(hand.visible());
    float bottom = hand.offset(eng::Edge::Bottom);
    stepFor(0.3f);
    EXPECT_GT(hand.offset(eng::Edge::Bottom), bottom + 5.0f) << "a drag up the screen, towards +z";
    EXPECT_NEAR(hand.offset(eng::Edge::Left), 180.0f, 2.0f) << "from the miner, in the screen's middle";

    miner.Move(Vec2(0.0f, 1.0f));
    t.step();
    EXPECT_FALSE(hint.shown());
    EXPECT_FALSE(hand.visible());
}

// The hint leads towards the core: an open pit beyond the block next to the miner comes first. It
// waits while a blast changes the planet, and never shows through the pause panel.
//
//   pit (x -3, 1.5 lower)     ground (the miner, covered)     surface (z 2.5, nearer)
TEST_F(PlayerActionsTest, AStuckMinersHintLeadsIntoThePitAndWaitsForBlastsAndThePausePanel) {
    addBlock(0.0f, 0.0f, kGround, Vec2(4.0f), 1.0f, 10.0f, Vec2(1.5f, 0.0f));
    addBlock(1.5f, 0.0f, 8.0f, Vec2(0.6f), 0.3f, 10.0f, Vec2(1.5f, 0.0f));
    Block& pit = addBlock(-3.0f, 0.0f, kGround - 1.5f, Vec2(1.0f), 1.0f, 10.0f, Vec2(-3.0f, 0.0f));
    addBlock(0.0f, 2.5f, kGround, Vec2(1.0f), 1.0f, 10.0f, Vec2(0.0f, 2.5f));
    Player& miner = addThinMiner();
    auto eye = t.scene().createNode("Camera");
    eye->setPose(Vec3(0.0f, 20.0f, 0.0f), eng::euler(90.0f, 0.0f, 0.0f));
    eye->addComponent<eng::Camera>();
    auto hud = std::make_shared<Node>("Hud");
    auto& document = hud->addComponent<eng::UIDocument>();
    document.source = "ui/Hud.xml";
    auto& pause = hud->addComponent<PauseMenu>();
    auto& hint = hud->addComponent<StallHint>();
    hint.player = miner.node().shared_from_this();
    t.scene().add(hud);
    t.step(10);
    miner.Move(Vec2(0.0f, 1.0f));
    stepFor(hint.stillSeconds + 0.2f);
    ASSERT_TRUE(hint.shown());
    EXPECT_EQ(hint.target(), &pit);

    Hub::emit(HubEvent::DynamiteExplosion);
    t.step();
    EXPECT_FALSE(hint.shown()) << "a blast is changing the planet";
    stepFor(hint.quietAfterBlast + 0.1f);
    EXPECT_TRUE(hint.shown());

    ASSERT_TRUE(t.scene().service<eng::UIScreen>().click("PauseButton"));
    t.step();
    ASSERT_TRUE(pause.panelShown());
    stepFor(1.0f);
    EXPECT_FALSE(hint.shown()) << "the hint would show through the pause panel";
    EXPECT_FALSE(document.root().find<eng::Element>("HintHand")->visible());
}

}  // namespace
}  // namespace game
