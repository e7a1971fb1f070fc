// The gameplay camera: taps that reach world buttons and blocks, drags that are not taps, following the
// miner's height, orbiting in the no-player mode, the shakes, the fly-in from the universe map, the turn
// to the centre after a win and the flight back out on continue.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestEngine.h"
#include "app/GameComponents.h"
#include "camera/CameraHandler.h"
#include "core/DataHandler.h"
#include "core/Hub.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/scene/Node.h"
#include "input/TouchHandler.h"
#include "mining/Target.h"
#include "shop/FloatButton.h"

namespace game {
namespace {

using eng::Collider;
using eng::Node;
using eng::Quat;
using eng::Vec2;
using eng::Vec3;

// At 20 frames a second the handler's times fall on whole steps: 0.5 s is 10 frames and 1.5 s is
// 30.
constexpr double kDt = 0.05;
constexpr float kScreenWidth = 1080.0f;
const Vec3 kCameraLocal(0.0f, 9.0f, -12.0f);
const Vec3 kBlockCentre(0.0f, 4.5f, 0.0f);
// Halfway between the camera and the block, so it hides the block's middle.
const Vec3 kButtonCentre(0.0f, 6.75f, -6.0f);
const Vec3 kUniversePosition(20.0f, 150.0f, -60.0f);
const Quat kUniverseRotation = eng::euler(60.0f, 0.0f, 0.0f);
// The body's height at the start is the reference for the camera: later checks expect the camera
// to move by the body's difference from this value.
constexpr float kBodyHeight = 5.0f;

// A tappable thing that writes down where it was hit.
class ClickRecorder : public Target {
  public:
    // Deriving from Target means spelling out typeName and clone here, whereas Presser below
    // builds on ComponentOf and declares only its name.
    static constexpr const char* kTypeName = "ClickRecorder";
    std::string_view typeName() const override { return kTypeName; }
    std::shared_ptr<eng::Component> clone() const override { return std::make_shared<ClickRecorder>(*this); }
    void OnClick(const Vec3& point) override { clicks.push_back(point); }

    std::vector<Vec3> clicks;
};

class Presser : public eng::ComponentOf<Presser> {
  public:
    static constexpr const char* kTypeName = "Presser";
    bool press() {
        ++presses;
        return true;
    }
    int presses = 0;
};

class CameraHandlerTest : public ::testing::Test {
  protected:
    CameraHandlerTest() : t(kDt, gameComponentRegistry()) {}

    void SetUp() override {
        // The button test calls SetUp a second time after emptying the scene, so everything the
        // fixture points to has to be made here afresh.
        t.engine().setScreenSize(Vec2(kScreenWidth, 1920.0f));
        auto hub = t.scene().createNode("Hub");
        hub->addComponent<Hub>();
        store = &hub->addComponent<DataHandler>();
        t.scene().createNode("Input")->addComponent<TouchHandler>();

        auto miner = t.scene().createNode("Miner");
        // The miner's turning and its height are separate: the tests rotate the outer node and
        // move only this child up and down.
        body = miner->createChild("Body").get();
        body->setLocalPosition(Vec3(0.0f, kBodyHeight, 0.0f));
        player = miner.get();

        auto marker = t.scene().createNode("UniverseCamera");
        marker->setPose(kUniversePosition, kUniverseRotation);
        universeCamera = marker.get();
    }

    // The rig, made last so that it starts after everything it reads.
    CameraHandler& addRig() {
        auto pivot = t.scene().createNode("CameraPivot");
        auto cameraNode = pivot->createChild("Main Camera");
        // With the pivot unturned at the origin, this aims the camera straight at the block, which
        // therefore appears in the middle of the screen.
        cameraNode->setLocalPose(kCameraLocal, eng::lookRotation(kBlockCentre - kCameraLocal));
        cameraNode->addComponent<eng::Camera>();
        CameraHandler& h = cameraNode->addComponent<CameraHandler>();
        h.cameraPivot = pivot;
        h.player = player->shared_from_this();
        h.body = body->shared_from_this();
        h.universeCamera = universeCamera->shared_from_this();
        handler = &h;
        camera = cameraNode.get();
        this->pivot = pivot.get();
        return h;
    }

    // A target whose box shape sits two levels below it, as in the block templates.
    ClickRecorder& addBlock() {
        auto block = t.scene().createNode("Block");
        block->setPosition(kBlockCentre);
        // The recorder sits on the outer node, so a hit on the shape has to find its way up
        // through two parents to be counted.
        block->createChild("Model")->createChild("Shape")->attach(Collider::box(Vec3(1.0f), "Target"));
        return block->addComponent<ClickRecorder>();
    }
    Node& addButtonShape() {
        auto button = t.scene().createNode("Button");
        button->setPosition(kButtonCentre);
        button->attach(Collider::box(Vec3(0.6f, 0.6f, 0.1f), "Button"));
        return *button;
    }

    Vec2 screenPointOf(const Vec3& world) const {
        // The projection uses the camera's present pose, so this needs addRig first, and a point
        // has to be asked for again once the camera has moved.
        Vec3 p = camera->getComponent<eng::Camera>()->worldToScreenPoint(world);
        return Vec2(p.x, p.y);
    }

    void pressAt(Vec2 pixels) {
        // The input is set before the step so that the handler meets it in that same frame.
        // Pressing, moving and releasing take one frame each, and moveTo leaves the button held.
        eng::Input& input = t.engine().input();
        input.beginFrame();
        input.mousePosition = Vec3(pixels, 0.0f);
        input.pressMouse(0);
        t.step();
    }
    void moveTo(Vec2 pixels) {
        eng::Input& input = t.engine().input();
        input.beginFrame();
        input.mousePosition = Vec3(pixels, 0.0f);
        t.step();
    }
    void release() {
        eng::Input& input = t.engine().input();
        input.beginFrame();
        input.releaseMouse(0);
        t.step();
    }
    void tapAt(Vec2 pixels) {
        pressAt(pixels);
        release();
    }
    // Adding 0.5 rounds to the nearest frame. In floating point 0.7 / 0.05 falls just under 14,
    // and plain truncation would run 13 steps.
    void seconds(double s) { t.step(static_cast<int>(s / kDt + 0.5)); }

    // The scene owns the nodes and components behind the raw pointers below, so they are valid
    // only until the scene is reset.
    eng::TestEngine t;
    DataHandler* store = nullptr;
    Node* player = nullptr;
    Node* body = nullptr;
    Node* universeCamera = nullptr;
    CameraHandler* handler = nullptr;
    Node* camera = nullptr;
    Node* pivot = nullptr;
};

TEST_F(CameraHandlerTest, TapOnABlockClicksItAtTheHitPointAndATapOnNothingClicksNothing) {
    ClickRecorder& block = addBlock();
    addRig();
    // This frame lets the components start before any input arrives.
    t.step();

    tapAt(Vec2(20.0f, 20.0f));  // the sky in the corner
    EXPECT_TRUE(block.clicks.empty());

    tapAt(screenPointOf(kBlockCentre));
    ASSERT_EQ(block.clicks.size(), 1u);
    // The ray through the block's middle meets its top or its near face, never its middle.
    Vec3 local = block.clicks[0] - kBlockCentre;
    // On the surface of a cube centred at the origin the largest coordinate equals half the side,
    // whichever face was hit, which is 0.5 for this block.
    float outermost = std::max({std::abs(local.x), std::abs(local.y), std::abs(local.z)});
    EXPECT_NEAR(outermost, 0.5f, 1e-3f) << "the hit point lies on the block's surface";
    Vec3 towardsCamera = glm::normalize(camera->position() - kBlockCentre);
    EXPECT_GT(glm::dot(local, towardsCamera), 0.0f) << "on the side facing the camera";
}

TEST_F(CameraHandlerTest, AButtonShapeSwallowsTheTapAndOnlyAFloatButtonActsOnIt) {
    struct Case {
        const char* name;
        bool withFloatButton;
    };
    for (const Case& c : {Case{"bare button shape", false}, Case{"float button", true}}) {
        SCOPED_TRACE(c.name);
        // Resetting drops the nodes of the previous case, and SetUp renews the fixture's pointers
        // before the rig is built from them.
        t.engine().resetScene();
        SetUp();
        ClickRecorder& block = addBlock();
        Node& button = addButtonShape();
        Presser& presser = button.addComponent<Presser>();
        if (c.withFloatButton)
            button.addComponent<FloatButton>().SetCallback(&presser, &Presser::press);
        addRig();
        t.step();

        tapAt(screenPointOf(kButtonCentre));
        EXPECT_EQ(presser.presses, c.withFloatButton ? 1 : 0);
        EXPECT_TRUE(block.clicks.empty()) << "the block behind the button is never reached";
    }
}

TEST_F(CameraHandlerTest, ATouchThatLeavesTheFourPixelZoneIsADragAndClicksNothing) {
    struct Case {
        Vec2 offset;
        bool tap;
    };
    ClickRecorder& block = addBlock();
    addRig();
    t.step();
    Vec2 start = screenPointOf(kBlockCentre);
    // The distance counts in a straight line: (4, 0) is just within the zone, but (3, 3) is about
    // 4.24 pixels long and makes a drag although neither axis passes 4. The closing (0, 0) shows
    // that a new press forgets the earlier drag.
    for (const Case& c : {Case{{4.0f, 0.0f}, true}, Case{{3.0f, 3.0f}, false}, Case{{0.0f, -5.0f}, false},
                          Case{{0.0f, 0.0f}, true}}) {
        SCOPED_TRACE("offset " + std::to_string(c.offset.x) + ", " + std::to_string(c.offset.y));
        block.clicks.clear();
        pressAt(start);
        moveTo(start + c.offset);
        moveTo(start);  // coming back does not make a drag a tap again
        release();
        EXPECT_EQ(block.clicks.size(), c.tap ? 1u : 0u);
    }
}

TEST_F(CameraHandlerTest, FollowsTheMinerFromTheFirstFrameAndKeepsItsHeightAboveTheBody) {
    addRig();
    // The miner is turned before the first step, so the pivot has to catch up within that single
    // frame.
    player->setRotation(eng::euler(0.0f, 0.0f, 40.0f));
    t.step();
    EXPECT_TRUE(handler->isStarted());
    EXPECT_LT(eng::angleBetween(pivot->rotation(), player->rotation()), 1e-3f) << "fast boot follows at once";
    EXPECT_LT(glm::distance(camera->localPosition(), kCameraLocal), 1e-4f);

    // The body drops from 5 to 4.5, so the camera's local height must go from 9 to 8.5 while its
    // distance stays as it was.
    body->setLocalPosition(Vec3(0.0f, kBodyHeight - 0.5f, 0.0f));
    player->setRotation(eng::euler(30.0f, 0.0f, 10.0f));
    t.step();
    EXPECT_NEAR(camera->localPosition().y, kCameraLocal.y - 0.5f, 1e-4f);
    EXPECT_NEAR(camera->localPosition().z, kCameraLocal.z, 1e-4f);
    EXPECT_LT(eng::angleBetween(pivot->rotation(), player->rotation()), 1e-3f);

    body->setLocalPosition(Vec3(0.0f, kBodyHeight + 1.25f, 0.0f));
    t.step();
    EXPECT_NEAR(camera->localPosition().y, kCameraLocal.y + 1.25f, 1e-4f);
}

// Both directions are scaled by the screen's width: 540 of 1080 pixels give 50 degrees, also for
// the upward drag, although the screen is 1920 high.
TEST_F(CameraHandlerTest, InTheNoPlayerModeADragOfHalfTheScreenTurnsThePivotFiftyDegrees) {
    struct Case {
        const char* name;
        Vec2 drag;  // pixels
        Quat turn;  // in the pivot's own frame
    };
    const Case cases[] = {
        {"right", {kScreenWidth * 0.5f, 0.0f}, eng::euler(0.0f, 0.0f, 50.0f)},
        {"left", {-kScreenWidth * 0.5f, 0.0f}, eng::euler(0.0f, 0.0f, -50.0f)},
        {"up", {0.0f, kScreenWidth * 0.5f}, eng::euler(-50.0f, 0.0f, 0.0f)},
    };
    addRig();
    t.step();
    // The event follows the first step, when the handler has started and can hear it.
    Hub::emit(HubEvent::NoPlayer);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A tilted starting pose tells the frames apart: before * turn applies the drag in the
        // pivot's own axes, and turning in the world's axes would end elsewhere.
        const Quat before = eng::euler(10.0f, 20.0f, 0.0f);
        pivot->setRotation(before);
        Vec2 start(540.0f, 900.0f);
        pressAt(start);
        // Ten moves of 54 pixels add up to the full drag, so the small turns of about 5 degrees
        // have to accumulate correctly.
        for (int i = 1; i <= 10; ++i)
            moveTo(start + c.drag * (static_cast<float>(i) / 10.0f));
        release();
        EXPECT_LT(eng::angleBetween(pivot->rotation(), before * c.turn), 0.05f);
    }
    player->setRotation(eng::euler(0.0f, 90.0f, 0.0f));
    t.step();
    EXPECT_GT(eng::angleBetween(pivot->rotation(), player->rotation()), 1.0f)
        << "no longer follows the miner";
}

TEST_F(CameraHandlerTest, ABlastShakesTheCameraBrieflyEvenAfterTheLevelFailed) {
    ClickRecorder& block = addBlock();
    addRig();
    t.step();
    // The failure comes before the blast, so the shake is seen to work on its own once touches and
    // following have stopped.
    Hub::emit(HubEvent::LevelFailed);
    const Quat rest = camera->localRotation();
    const Vec3 pivotBefore = pivot->up();

    Hub::emit(HubEvent::DynamiteExplosion);
    float largest = 0.0f;
    for (int i = 0; i < 5; ++i) {  // 0.25 s of the 0.3 s shake
        t.step();
        largest = std::max(largest, eng::angleBetween(camera->localRotation(), rest));
    }
    EXPECT_GT(largest, 0.2f) << "the camera jitters";
    // Up to 2 degrees on each of three axes combine to about 2 * sqrt(3), or 3.46 degrees.
    EXPECT_LE(largest, 2.0f * std::sqrt(3.0f) + 1e-3f) << "by at most the strength per axis";
    // Seven frames in all make 0.35 s, just beyond the shake's end.
    t.step(2);
    EXPECT_LT(eng::angleBetween(camera->localRotation(), rest), 1e-3f)
        << "and comes back to rest after 0.3 s";

    player->setRotation(eng::euler(0.0f, 0.0f, 30.0f));
    // The tap also runs two frames, in which a camera that still followed would tilt with the
    // miner's new rotation.
    tapAt(screenPointOf(kBlockCentre));
    EXPECT_TRUE(block.clicks.empty()) << "a failed level takes no taps";
    EXPECT_LT(glm::distance(pivot->up(), pivotBefore), 1e-5f) << "and the camera stops following";
}

TEST_F(CameraHandlerTest, WithoutFastBootTheCameraHoldsTheUniversePoseThenDivesInOneSecond) {
    // The choice has to be stored before the rig's first frame, as that frame already shows which
    // opening is used.
    store->SetData(DataType::FastBoot, false);
    addRig();
    // The landing pose is noted before any step, because the first one moves the camera to the
    // universe pose.
    const Vec3 levelPosition = camera->position();
    const Quat levelRotation = camera->rotation();
    player->setRotation(eng::euler(0.0f, 0.0f, 20.0f));

    t.step();
    EXPECT_LT(glm::distance(camera->position(), kUniversePosition), 1e-3f);
    EXPECT_LT(eng::angleBetween(camera->rotation(), kUniverseRotation), 1e-2f);
    seconds(0.4);  // 0.45 s in
    EXPECT_LT(glm::distance(camera->position(), kUniversePosition), 1e-3f) << "held for 0.5 s";

    seconds(0.55);  // 1.0 s in: halfway through the dive, which eases in: 1 - cos(45°) of the way
    const Vec3 dive = levelPosition - kUniversePosition;
    // Projecting the camera's progress onto the whole path gives the share travelled, 0 at the
    // universe pose and 1 at the level's. Here it is about 0.293.
    EXPECT_NEAR(glm::dot(camera->position() - kUniversePosition, dive) / glm::dot(dive, dive),
                1.0f - std::cos(eng::kPi / 4.0f), 0.01f);
    EXPECT_FALSE(handler->isStarted());
    EXPECT_LT(eng::angleBetween(pivot->rotation(), eng::kIdentity), 1e-3f) << "following waits for the dive";

    // One frame short of the end, which lies at 0.5 s of holding plus 1 s of diving.
    seconds(0.45);  // 1.45 s in
    EXPECT_FALSE(handler->isStarted());
    seconds(0.05);  // 1.5 s in: landed
    EXPECT_TRUE(handler->isStarted());
    t.step();
    EXPECT_LT(glm::distance(camera->localPosition(), kCameraLocal), 1e-3f);
    // The level rotation was read in world space while the pivot was unturned, so it equals the
    // local rotation expected here even though the pivot now follows the miner.
    EXPECT_LT(eng::angleBetween(camera->localRotation(), levelRotation), 1e-2f);
    EXPECT_LT(eng::angleBetween(pivot->rotation(), player->rotation()), 1e-3f) << "then it follows";
}

// The miner has dug 0.8 units down, and the camera with it; the celebration is seen from the rig's height.
TEST_F(CameraHandlerTest, AfterAWinItTurnsToTheCentreFromWhereItStandsInThreeSecondsAndFliesOutOnContinue) {
    ClickRecorder& block = addBlock();
    addRig();
    player->setRotation(eng::euler(0.0f, 0.0f, 25.0f));
    t.step();
    body->setLocalPosition(Vec3(0.0f, kBodyHeight - 0.8f, 0.0f));
    t.step();
    const Quat turnedFrom = camera->rotation();
    const Vec3 sunk = camera->position();
    // This is where the camera would stand without the dig. The check below makes sure the two
    // places differ, or staying put could not be told from rising back.
    const Vec3 where = pivot->rotation() * kCameraLocal;
    ASSERT_GT(glm::distance(sunk, where), 0.7f) << "sunk with the miner, away from the rig's height";
    // The planet's centre is the world's origin, so the direction towards it is the camera's
    // position negated.
    const Quat lookingAtCentre = eng::lookRotation(-sunk, pivot->up());

    Hub::emit(HubEvent::CoreExplosionBegin);
    // How far the camera strays from the arc of its turn: nothing but the shake moves it off it.
    const float turn = eng::angleBetween(turnedFrom, lookingAtCentre);
    // The share of the angle already covered picks the matching point on the direct arc, and what
    // separates the camera from that point is shake. This needs no knowledge of the turn's easing.
    auto offTheTurn = [&] {
        float share = eng::angleBetween(turnedFrom, camera->rotation()) / turn;
        return eng::angleBetween(camera->rotation(), glm::slerp(turnedFrom, lookingAtCentre, share));
    };
    float strayBefore = 0.0f, strayDuring = 0.0f;
    for (int frame = 1; frame <= 40; ++frame) {  // to 2.0 s; the shake comes at 1.5 s, for 0.5 s
        t.step();
        // Frame 30 is the one at 1.5 s, so frames 1 to 29 must stay on the arc and the later ones
        // may leave it.
        float& stray = frame < 30 ? strayBefore : strayDuring;
        stray = std::max(stray, offTheTurn());
        if (frame == 29) {
            float partWay = eng::angleBetween(camera->rotation(), lookingAtCentre);
            EXPECT_GT(partWay, 0.5f) << "still turning";
            EXPECT_LT(partWay, turn);
            EXPECT_LT(glm::distance(camera->position(), sunk), 1e-4f) << "it turns where it stands";
        }
    }
    EXPECT_LT(strayBefore, 0.05f) << "no shake before 1.5 s";
    EXPECT_GT(strayDuring, 2.0f) << "the win shakes the camera at 1.5 s";
    // The loop ended at 2.0 s, so this reaches 3.05 s, one frame after the turn is complete.
    seconds(1.05);  // the turn is over at 3 s, the shake long before
    EXPECT_LT(eng::angleBetween(camera->rotation(), lookingAtCentre), 1e-2f);
    EXPECT_LT(glm::distance(camera->position(), sunk), 1e-4f) << "where the dig left it";

    tapAt(screenPointOf(kBlockCentre));
    EXPECT_TRUE(block.clicks.empty()) << "touches ended with the win";

    Hub::emit(HubEvent::ContinueClick);
    t.step();
    EXPECT_LT(eng::angleBetween(pivot->rotation(), eng::kIdentity), 1e-4f)
        << "the pivot jumps back to the identity";
    // With the pivot back at the identity, local and world positions coincide, so the flight can
    // be measured from the camera's local rest place.
    const Vec3 flight = kUniversePosition - kCameraLocal;
    // The step above counts too: 0.05 + 0.7 is 0.75 s, where the share is about 0.707.
    seconds(0.7);  // halfway through the 1.5 s flight, which eases out: sin(45°) of the way
    EXPECT_NEAR(glm::dot(camera->position() - kCameraLocal, flight) / glm::dot(flight, flight),
                std::sin(eng::kPi / 4.0f), 0.01f);
    // This brings the flight to 1.45 s, one frame before its end, and the last 0.1 s carries it
    // past 1.5 s.
    seconds(0.7);
    EXPECT_GT(glm::distance(camera->position(), kUniversePosition), 1e-2f) << "still flying";
    seconds(0.1);
    EXPECT_LT(glm::distance(camera->position(), kUniversePosition), 1e-3f);
    EXPECT_LT(eng::angleBetween(camera->rotation(), kUniverseRotation), 1e-2f);
}

}  // namespace
}  // namespace game
