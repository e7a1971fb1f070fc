#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "TestEngine.h"
#include "app/GameComponents.h"
#include "core/DataHandler.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Log.h"
#include "input/TouchHandler.h"
#include "mining/Player.h"

namespace game {
namespace {

using eng::Collider;
using eng::Node;
using eng::Quat;
using eng::Vec2;
using eng::Vec3;

constexpr float kDt = 1.0f / 60.0f;
constexpr float kPlanetRadius = 5.0f;
// The test miner: a capsule standing on the body's origin, step rays low and high on its axis.
constexpr float kCapsuleRadius = 0.3f;
constexpr float kCapsuleHeight = 1.0f;
constexpr float kLowerRayHeight = 0.1f;
constexpr float kUpperRayHeight = 0.75f;
// Full drag speed over the ground: moveSpeed * pi / 180 = pi / 2 units per second.
constexpr float kMoveSpeed = 90.0f;
constexpr float kScreenWidth = 1080.0f;
const Vec2 kTouchStart(540.0f, 700.0f);

// Degrees between two directions from the planet's centre.
float angleBetween(const Vec3& a, const Vec3& b) {
    float c = glm::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f);
    return std::acos(c) * eng::kRadToDeg;
}

// The direction from the centre `degrees` away from the top of the planet, towards +x.
Vec3 towardsX(float degrees) {
    float a = degrees * eng::kDegToRad;
    return Vec3(std::sin(a), std::cos(a), 0.0f);
}

std::vector<std::string> fixLines() {
    std::vector<std::string> lines;
    for (const eng::LogLine& line : eng::Log::lines())
        if (line.text.rfind("fix: ", 0) == 0)
            lines.push_back(line.text);
    return lines;
}

std::vector<Vec3> hexPrismPoints(float radius, float height) {
    std::vector<Vec3> points;
    for (int corner = 0; corner < 6; ++corner) {
        float a = corner * 60.0f * eng::kDegToRad;
        for (float z : {-height * 0.5f, height * 0.5f})
            points.emplace_back(radius * std::cos(a), radius * std::sin(a), z);
    }
    return points;
}

std::vector<Vec3> boxPoints(const Vec3& min, const Vec3& max) {
    std::vector<Vec3> points;
    for (float x : {min.x, max.x})
        for (float y : {min.y, max.y})
            for (float z : {min.z, max.z})
                points.emplace_back(x, y, z);
    return points;
}

class PlayerMovementTest : public ::testing::Test {
  protected:
    PlayerMovementTest() : t(kDt, gameComponentRegistry()) {}

    void SetUp() override {
        t.engine().setScreenSize(Vec2(kScreenWidth, 1920.0f));
        store = &t.scene().createNode("Hub")->addComponent<DataHandler>();
        t.scene().createNode("Input")->addComponent<TouchHandler>();
    }

    // A block as the planet builder places them: forward axis outward, the shape two levels below the
    // block's node, here a hexagonal prism whose outer face lies `top` units from the centre along `up`.
    Node& addBlock(const Vec3& up, float top, float radius = 1.0f, float height = 1.0f) {
        Vec3 outward = glm::normalize(up);
        auto block = t.scene().createNode("Block");
        block->setPose(outward * (top - height * 0.5f), eng::lookRotation(outward, eng::kForward));
        block->createChild("Model")->createChild("Shape")->attach(
            Collider::convex(hexPrismPoints(radius, height), "Target"));
        return *block;
    }
    // A block with any hull, given in world coordinates.
    Node& addHull(std::vector<Vec3> points) {
        auto block = t.scene().createNode("Block");
        block->createChild("Model")->createChild("Shape")->attach(
            Collider::convex(std::move(points), "Target"));
        return *block;
    }
    // A smooth planet surface, so that walking measures the drag and nothing else.
    void addSmoothGround(float radius = kPlanetRadius) {
        t.scene().createNode("Ground")->attach(Collider::sphere(radius, "Target"));
    }

    // The rig: a pivot at the centre turned so that the body stands at `height` along `up`.
    Player& addMiner(float height = kPlanetRadius, const Vec3& up = eng::kUp) {
        auto pivot = t.scene().createNode("Miner");
        pivot->setRotation(eng::fromToRotation(eng::kUp, up));
        auto bodyNode = pivot->createChild("Body");
        bodyNode->setLocalPosition(Vec3(0.0f, height, 0.0f));
        auto capsule = Collider::capsule(kCapsuleRadius, kCapsuleHeight, "Player",
                                         Vec3(0.0f, kCapsuleHeight * 0.5f, 0.0f));
        bodyNode->attach(capsule);
        auto rayAt = [&](const char* name, Vec3 local) {
            auto ray = bodyNode->createChild(name);
            ray->setLocalPosition(local);
            return ray;
        };
        Player& p = pivot->addComponent<Player>();
        p.body = bodyNode;
        p.sideCapsuleCollider = capsule;
        p.moveSpeed = kMoveSpeed;
        p.lowerRay = rayAt("LowerRay", Vec3(0.0f, kLowerRayHeight, 0.0f));
        p.upperRay = rayAt("UpperRay", Vec3(0.0f, kUpperRayHeight, 0.0f));
        for (float x : {-0.15f, 0.15f})
            p.fallRays.push_back(rayAt("FallRay", Vec3(x, kCapsuleHeight * 0.5f, 0.0f)));
        player = &p;
        body = bodyNode.get();
        return p;
    }

    float height() const { return glm::length(body->position()); }

    // One frame in which the mouse (the touch hub's finger) is held at `offset` pixels from where the
    // drag began, or released.
    void dragFrame(Vec2 offset) {
        eng::Input& input = t.engine().input();
        input.beginFrame();
        if (!input.mouseButton(0)) {
            input.mousePosition = Vec3(kTouchStart, 0.0f);
            input.pressMouse(0);
        } else {
            input.mousePosition = Vec3(kTouchStart + offset, 0.0f);
        }
        t.step();
    }
    void release() {
        eng::Input& input = t.engine().input();
        input.beginFrame();
        input.releaseMouse(0);
        t.step();
    }
    // Presses, then holds the drag for `frames` frames: each of them is one move event.
    void drag(Vec2 offset, int frames) {
        dragFrame(offset);
        for (int i = 0; i < frames; ++i)
            dragFrame(offset);
    }
    // Past the start-up delay before the miner takes drags (fast boot).
    void waitForTouches() { t.step(static_cast<int>(std::ceil(0.2f / kDt))); }

    eng::TestEngine t;
    DataHandler* store = nullptr;
    Player* player = nullptr;
    Node* body = nullptr;
};

TEST_F(PlayerMovementTest, StandingStillStaysOnTheSurfaceFrameAfterFrame) {
    addBlock(eng::kUp, kPlanetRadius);
    addBlock(towardsX(20.0f), kPlanetRadius);
    addMiner(kPlanetRadius + 0.3f);
    Quat startRotation;

    t.step(60);  // lands
    startRotation = player->node().rotation();
    for (int frame = 0; frame < 300; ++frame) {
        t.step();
        ASSERT_NEAR(height(), kPlanetRadius, 0.01f) << "frame " << frame;
        ASSERT_FLOAT_EQ(player->fallSpeed(), -player->maxGroundedFallSpeed) << "frame " << frame;
    }
    EXPECT_TRUE(player->IsGrounded());
    EXPECT_LT(eng::angleBetween(player->node().rotation(), startRotation), 0.01f);
    EXPECT_EQ(player->lastMoved(), 0.0f);  // standing is not moving
    EXPECT_EQ(player->animationState(), AnimationState::Idle);
}

TEST_F(PlayerMovementTest, DragLengthSetsTheWalkingSpeed) {
    struct Case {
        float dragWidths;
        float expectedSpeed;  // share of full speed
    };
    // A twentieth of the width walks at half speed; a tenth and more at full speed.
    for (Case c : {Case{0.05f, 0.5f}, Case{0.1f, 1.0f}, Case{0.3f, 1.0f}}) {
        SCOPED_TRACE(c.dragWidths);
        t.engine().resetScene();
        SetUp();
        addSmoothGround();
        addMiner();
        waitForTouches();

        Vec3 before = body->position();
        const int frames = 30;
        drag(Vec2(c.dragWidths * kScreenWidth, 0.0f), frames);
        float degrees = angleBetween(before, body->position());
        float expected = kMoveSpeed / kPlanetRadius * c.expectedSpeed * frames * kDt;
        EXPECT_NEAR(degrees, expected, expected * 0.02f);
        // Dragging right walks towards the pivot's +x, facing that way.
        EXPECT_GT(body->position().x, 0.1f);
        EXPECT_NEAR(body->position().z, 0.0f, 1e-3f);
        EXPECT_GT(glm::dot(player->node().inverseTransformDirection(body->forward()), eng::kRight), 0.999f);
        EXPECT_EQ(player->animationState(), AnimationState::Run);
        EXPECT_FLOAT_EQ(player->lastMoved(), static_cast<float>(t.engine().clock().realtimeSinceStartup()));
        release();
    }
}

TEST_F(PlayerMovementTest, DragUpWalksTowardsThePivotsForward) {
    addSmoothGround();
    addMiner();
    waitForTouches();

    drag(Vec2(0.0f, 0.2f * kScreenWidth), 20);
    EXPECT_GT(body->position().z, 0.1f);
    EXPECT_NEAR(body->position().x, 0.0f, 1e-3f);
    EXPECT_GT(glm::dot(player->node().inverseTransformDirection(body->forward()), eng::kForward), 0.999f);
}

TEST_F(PlayerMovementTest, ShortDragsDoNotWalk) {
    addSmoothGround();
    addMiner();
    waitForTouches();
    Vec3 before = body->position();

    // Within the tap slop: still a possible tap.
    drag(Vec2(4.0f, 0.0f), 10);
    EXPECT_FALSE(player->dragMoved());
    release();
    // Past the slop but shorter than a hundredth of the width: below the move threshold.
    drag(Vec2(8.0f, 0.0f), 10);
    EXPECT_TRUE(player->dragMoved());
    EXPECT_EQ(player->lastMoved(), 0.0f);
    EXPECT_LT(glm::distance(body->position(), before), 0.01f);

    // Once a drag has walked, coming back to where it began keeps it a drag, and stands still.
    dragFrame(Vec2(100.0f, 0.0f));
    float walkedAt = player->lastMoved();
    EXPECT_GT(walkedAt, 0.0f);
    dragFrame(Vec2(0.0f, 0.0f));
    EXPECT_TRUE(player->dragMoved());
    EXPECT_EQ(player->lastMoved(), walkedAt);
    release();
    EXPECT_TRUE(player->dragMoved());  // only the next touch starts over
    dragFrame(Vec2(0.0f));
    EXPECT_FALSE(player->dragMoved());
}

TEST_F(PlayerMovementTest, TakesDragsOnlyAfterTheStartDelayAndNotAfterEnd) {
    struct Case {
        bool fastBoot;
        float delay;
    };
    for (Case c : {Case{true, 0.15f}, Case{false, 1.65f}}) {
        SCOPED_TRACE(c.fastBoot);
        t.engine().resetScene();
        SetUp();
        store->SetData(DataType::FastBoot, c.fastBoot);
        addSmoothGround();
        addMiner();
        Vec3 start = body->position();

        int framesBefore = static_cast<int>(c.delay / kDt) - 2;
        drag(Vec2(200.0f, 0.0f), framesBefore);
        EXPECT_LT(glm::distance(body->position(), start), 0.01f);
        drag(Vec2(200.0f, 0.0f), 10);
        EXPECT_GT(glm::distance(body->position(), start), 0.1f);
        release();

        player->End();
        start = body->position();
        drag(Vec2(200.0f, 0.0f), 10);
        EXPECT_LT(glm::distance(body->position(), start), 1e-4f);
        EXPECT_TRUE(player->gameEnded());
        release();
    }
}

TEST_F(PlayerMovementTest, AfterEndTheMinerNoLongerFalls) {
    addMiner(kPlanetRadius);  // nothing below
    t.step(10);
    float h = height();
    EXPECT_LT(h, kPlanetRadius);
    player->End();
    t.step(10);
    EXPECT_EQ(height(), h);
}

TEST_F(PlayerMovementTest, FallsIntoADugHoleAtTheFallSpeedLimit) {
    Node& dug = addBlock(eng::kUp, kPlanetRadius);
    addBlock(eng::kUp, kPlanetRadius - 1.0f);  // the shell below
    addMiner();
    waitForTouches();
    drag(Vec2(100.0f, 0.0f), 1);  // a move, so that the fall counts as moving
    release();
    t.step(30);
    ASSERT_NEAR(height(), kPlanetRadius, 0.01f);

    t.scene().removeNow(dug);
    float previous = height();
    float fastest = 0.0f;
    int airborneFrames = 0;
    for (int frame = 0; frame < 120; ++frame) {
        t.step();
        float drop = previous - height();
        fastest = std::max(fastest, drop / kDt);
        previous = height();
        if (!player->IsGrounded()) {
            ++airborneFrames;
            // In the air the miner counts as moving, so it would neither idle nor dig.
            ASSERT_FLOAT_EQ(player->lastMoved(),
                            static_cast<float>(t.engine().clock().realtimeSinceStartup()));
        }
    }
    EXPECT_GT(airborneFrames, 10);
    EXPECT_NEAR(fastest, player->maxFallSpeed, 0.05f);
    EXPECT_NEAR(height(), kPlanetRadius - 1.0f, 0.01f);
    EXPECT_FLOAT_EQ(player->fallSpeed(), -player->maxGroundedFallSpeed);
}

TEST_F(PlayerMovementTest, WalksOffALedgeIntoAHole) {
    addBlock(eng::kUp, kPlanetRadius);
    addBlock(towardsX(20.0f), kPlanetRadius - 1.0f);  // the floor of a hole beside the block
    addMiner();
    waitForTouches();

    drag(Vec2(200.0f, 0.0f), 60);
    release();
    t.step(60);
    EXPECT_NEAR(height(), kPlanetRadius - 1.0f, 0.02f);
    EXPECT_GT(angleBetween(body->position(), eng::kUp), 8.0f);
}

TEST_F(PlayerMovementTest, StepsUpALowLedgeAtOnce) {
    addSmoothGround();
    // A low block to the right: its top is above the lower step ray and below the upper one.
    const float ledge = 0.3f;
    addBlock(towardsX(14.0f), kPlanetRadius + ledge, 1.0f, 1.0f + ledge);
    addMiner();
    waitForTouches();

    float highest = 0.0f;
    float climbSpeedSeen = -1.0f;
    dragFrame(Vec2(200.0f, 0.0f));
    for (int frame = 0; frame < 60; ++frame) {
        dragFrame(Vec2(200.0f, 0.0f));
        highest = std::max(highest, height() - kPlanetRadius);
        climbSpeedSeen = std::max(climbSpeedSeen, player->fallSpeed());
    }
    release();
    t.step(30);
    EXPECT_LT(climbSpeedSeen, 0.0f);  // no hop
    EXPECT_NEAR(height(), kPlanetRadius + ledge, 0.02f);
    EXPECT_LT(highest, ledge + 3 * player->smoothStep + 0.01f);
}

TEST_F(PlayerMovementTest, LowStepLiftsTheBodyBySmoothStepPerAttempt) {
    addSmoothGround();
    // A ledge right in front of the lower ray, within its reach, beyond the capsule.
    const float ledge = 0.3f;
    float gap = kCapsuleRadius + 0.05f;
    addHull(boxPoints(Vec3(gap, kPlanetRadius - 1.0f, -1.0f), Vec3(gap + 1.0f, kPlanetRadius + ledge, 1.0f)));
    addMiner();
    t.step(30);
    body->setLocalRotation(eng::angleAxis(90.0f, eng::kUp));  // facing +x
    float before = body->localPosition().y;

    player->StepHandling();
    EXPECT_FLOAT_EQ(body->localPosition().y, before + player->smoothStep);
    EXPECT_LE(player->fallSpeed(), 0.0f);
}

// A move makes up to three attempts, and stops at the first whose resolution meets a block: beside a
// low ledge in the air every attempt lifts the body by smoothStep, standing on the ground only the first.
TEST_F(PlayerMovementTest, AMoveTriesThreeTimesUntilItMeetsABlock) {
    for (bool onGround : {false, true}) {
        SCOPED_TRACE(onGround ? "on the ground" : "in the air");
        t.engine().resetScene();
        SetUp();
        if (onGround)
            addSmoothGround();
        const float gap = kCapsuleRadius + 0.05f;  // within the lower step ray's reach, beyond the capsule
        addHull(
            boxPoints(Vec3(gap, kPlanetRadius - 1.0f, -1.0f), Vec3(gap + 1.0f, kPlanetRadius + 0.3f, 1.0f)));
        addMiner(kPlanetRadius + 0.01f);
        player->moveSpeed = 1.0f;  // the move itself barely shifts the miner
        t.step();
        body->setLocalPosition(Vec3(0.0f, kPlanetRadius + 0.01f, 0.0f));
        body->setLocalRotation(eng::angleAxis(90.0f, eng::kUp));  // facing the ledge
        float before = body->localPosition().y;

        player->Move(Vec2(1.0f, 0.0f));
        EXPECT_NEAR(body->localPosition().y - before, (onGround ? 1 : 3) * player->smoothStep, 1e-4f);
    }
}

// Falling into a block resolves once: the deep push is logged once, not for every attempt.
TEST_F(PlayerMovementTest, AFallStopsAtTheFirstAttemptThatMeetsABlock) {
    addHull(boxPoints(Vec3(-3.0f, 3.0f, -3.0f), Vec3(3.0f, 9.0f, 3.0f)));
    addMiner(5.0f);
    eng::Log::clear();
    player->Fall();
    EXPECT_EQ(fixLines().size(), 1u);
}

TEST_F(PlayerMovementTest, AWallMakesTheMinerHopAndClimbWhileWalkingIntoIt) {
    addSmoothGround();
    // A wall to the right, its face upright where the miner meets it, so that both step rays find it.
    const float top = kPlanetRadius + 2.0f;
    addHull(boxPoints(Vec3(0.6f, kPlanetRadius - 1.0f, -1.0f), Vec3(3.0f, top, 1.0f)));
    addMiner();
    waitForTouches();

    // Walk up to the wall and stop at the first hop.
    dragFrame(Vec2(200.0f, 0.0f));
    float ground = height();
    int frames = 0;
    while (player->fallSpeed() <= 0.0f && frames++ < 120) {
        ground = height();
        dragFrame(Vec2(200.0f, 0.0f));
    }
    ASSERT_LT(frames, 120);
    release();
    float highest = height();
    for (int frame = 0; frame < 60; ++frame) {
        t.step();
        highest = std::max(highest, height());
    }
    // A single hop rises about climbSpeed^2 / (2 fallAcceleration) = 0.4 units.
    EXPECT_NEAR(highest - ground, 0.4f, 0.03f);
    EXPECT_NEAR(height(), ground, 0.01f);

    // Walking on into the wall renews the hop at every move: the miner climbs it and gets on top.
    drag(Vec2(200.0f, 0.0f), 90);
    release();
    t.step(30);
    EXPECT_TRUE(player->IsGrounded());
    EXPECT_NEAR(body->position().y, top, 0.05f);
    EXPECT_GT(body->position().x, 0.6f);
}

TEST_F(PlayerMovementTest, PushOutOfTwoOverlappingBlocksAveragesTheirDirections) {
    // Box faces cut 0.2 into the capsule from +x and 0.3 from -z: pushes along -x and +z.
    addHull(boxPoints(Vec3(0.1f, 4.5f, -0.5f), Vec3(1.1f, 6.5f, 0.5f)));
    addHull(boxPoints(Vec3(-0.5f, 4.5f, -1.1f), Vec3(0.5f, 6.5f, 0.0f)));
    addMiner(10.0f);  // nothing overlaps it before the candidate is tried
    t.step();

    Vec3 candidate(0.0f, kPlanetRadius, 0.0f);
    EXPECT_TRUE(player->ResolvePosition(eng::kIdentity, candidate, *player->sideCapsuleCollider));

    Vec3 push = glm::normalize(Vec3(-1.0f, 0.0f, 1.0f)) * 0.3f;
    Vec3 expected = candidate + push;
    EXPECT_NEAR(glm::distance(body->position(), expected), 0.0f, 2e-3f);
    // The push is split into a turn of the pivot and the body's height on the pivot's up axis.
    EXPECT_EQ(body->localPosition().x, 0.0f);
    EXPECT_EQ(body->localPosition().z, 0.0f);
    EXPECT_NEAR(body->localPosition().y, glm::length(expected), 2e-3f);
    EXPECT_TRUE(fixLines().empty());
}

// Two blocks pressing equally from opposite sides cancel out: the miner holds its place rather than
// taking a push with no direction.
TEST_F(PlayerMovementTest, OppositePushesCancelAndLeaveTheMinerWhereItWas) {
    addHull(boxPoints(Vec3(0.1f, 4.5f, -0.5f), Vec3(1.1f, 6.5f, 0.5f)));
    addHull(boxPoints(Vec3(-1.1f, 4.5f, -0.5f), Vec3(-0.1f, 6.5f, 0.5f)));
    addMiner(10.0f);
    t.step();

    Vec3 candidate(0.0f, kPlanetRadius, 0.0f);
    EXPECT_TRUE(player->ResolvePosition(eng::kIdentity, candidate, *player->sideCapsuleCollider));
    EXPECT_NEAR(glm::distance(body->position(), candidate), 0.0f, 1e-4f);
    EXPECT_LT(eng::angleBetween(player->node().rotation(), eng::kIdentity), 1e-3f);
}

TEST_F(PlayerMovementTest, ResolvePositionAppliesTheCandidateWhenNothingPenetrates) {
    addSmoothGround();
    addMiner(10.0f);
    t.step();
    Quat turned = eng::angleAxis(10.0f, eng::kRight);

    // Far from every block: the candidate stands as it is.
    Vec3 offAxis(0.2f, 8.0f, 0.0f);
    EXPECT_FALSE(player->ResolvePosition(turned, offAxis, *player->sideCapsuleCollider));
    EXPECT_EQ(body->localPosition(), offAxis);
    EXPECT_LT(eng::angleBetween(player->node().rotation(), turned), 1e-3f);

    // The longer query capsule touches the ground below the feet but the miner does not: found, not
    // moved, and the body set back on its axis.
    Vec3 hovering(0.0f, kPlanetRadius + 0.1f, 0.0f);
    EXPECT_TRUE(player->ResolvePosition(eng::kIdentity, hovering, *player->sideCapsuleCollider));
    EXPECT_NEAR(body->localPosition().y, kPlanetRadius + 0.1f, 1e-5f);
    EXPECT_LT(eng::angleBetween(player->node().rotation(), eng::kIdentity), 1e-3f);
}

TEST_F(PlayerMovementTest, APushDeeperThanOneUnitIsLoggedOncePerResolution) {
    addHull(boxPoints(Vec3(-3.0f, 3.0f, -3.0f), Vec3(3.0f, 9.0f, 3.0f)));
    addMiner(10.0f);
    t.step();
    eng::Log::clear();

    EXPECT_TRUE(
        player->ResolvePosition(eng::kIdentity, Vec3(0.0f, 5.0f, 0.0f), *player->sideCapsuleCollider));
    std::vector<std::string> lines = fixLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].ends_with(" len: 1")) << lines[0];
}

// The designer's miner: every reference wired, and every animation set up with the events the actions
// rely on.
TEST_F(PlayerMovementTest, TheMinerTemplateIsWiredAndItsAnimationsLoad) {
    auto miner = t.scene().instantiate(t.engine().content().loadTemplate("miner/Miner"));
    Player* p = miner->getComponent<Player>();
    ASSERT_NE(p, nullptr);
    for (const eng::NodeRef* ref :
         {&p->body, &p->upperRay, &p->lowerRay, &p->digRay, &p->rightHand, &p->leftHand, &p->dynamitePack})
        EXPECT_TRUE(*ref);
    ASSERT_TRUE(p->sideCapsuleCollider);
    EXPECT_EQ(p->sideCapsuleCollider->layer, "Player");
    EXPECT_EQ(p->body->parent(), miner.get());  // the body sits right below the pivot
    EXPECT_EQ(&p->sideCapsuleCollider->node(), p->body.get());
    EXPECT_FALSE(p->fallRays.empty());
    for (const eng::NodeRef& ray : p->fallRays)
        EXPECT_TRUE(ray);
    EXPECT_TRUE(p->digEffect);
    EXPECT_GT(p->rightHand->childCount(), 0u);  // the starting pickaxe
    EXPECT_LT(p->lowerRay->localPosition().y, p->upperRay->localPosition().y);
    ASSERT_TRUE(p->animator);

    struct Expected {
        const char* state;
        std::vector<std::string> events;
    };
    eng::Log::clear();
    for (const Expected& e :
         {Expected{"Run", {}}, Expected{"Dig", {"OnPickaxeHit"}}, Expected{"Idle", {}},
          Expected{"Throw", {"OnThrowDynamite", "OnThrowComplete"}}, Expected{"Dance", {}}}) {
        SCOPED_TRACE(e.state);
        ASSERT_TRUE(p->animator->play(e.state));
        std::vector<std::string> events;
        for (const eng::AnimationEvent& event : p->animator->currentClip()->events)
            events.push_back(event.name);
        EXPECT_EQ(events, e.events);
    }
    for (const eng::LogLine& line : eng::Log::lines())
        EXPECT_NE(line.level, eng::LogLevel::Error) << line.text;  // a track whose node is missing, say
}

TEST_F(PlayerMovementTest, TheMinerTemplateLandsOnABlockStaysAndWalks) {
    const float top = 5.3f;
    addBlock(eng::kUp, top, 2.0f);
    auto miner = t.scene().instantiate(t.engine().content().loadTemplate("miner/Miner"));
    player = miner->getComponent<Player>();
    body = player->body.get();
    ASSERT_GT(height(), top);

    t.step(90);
    for (int frame = 0; frame < 60; ++frame) {
        t.step();
        ASSERT_NEAR(height(), top, 0.01f) << "frame " << frame;
    }
    Vec3 before = body->position();
    drag(Vec2(0.0f, 200.0f), 20);
    EXPECT_GT(body->position().z - before.z, 0.3f);
    EXPECT_NEAR(body->position().y, top, 0.02f);  // still on the block's flat top
}

}  // namespace
}  // namespace game
