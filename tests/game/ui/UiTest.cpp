/*
 * Runs the HUD in a real engine, one 10 ms frame at a time, and checks what a player would see.
 * The fixture builds a scene with the hub, the store, touch input, an event recorder and the HUD.
 * Tests then feed fingers in as engine input or emit hub events, and read back the document's
 * elements and the recorder's list. Waits are timed on the engine's own clock, mostly checking one
 * or two frames before and after a deadline. The last test builds its own engine, because it needs
 * a document that lacks an element.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "TestEngine.h"
#include "app/GameComponents.h"
#include "core/DataHandler.h"
#include "core/Hub.h"
#include "engine/scene/JsonFields.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/UIDocument.h"
#include "engine/ui/UIScreen.h"
#include "input/TouchHandler.h"
#include "ui/Ui.h"

namespace game {
namespace {

using eng::Display;
using eng::TouchPhase;
using eng::Vec2;

// Writes down the events that the HUD emits.
class HudEvents : public eng::ComponentOf<HudEvents> {
  public:
    static constexpr const char* kTypeName = "HudEvents";
    // Names in order of arrival. Nothing clears the list, so a count covers the whole test so far.
    std::vector<std::string> heard;

    // Subscribing happens here, so events emitted before the first step are not recorded. The
    // callback copies `e`, since the loop variable is gone by the time an event arrives.
    void start() override {
        for (HubEvent e :
             {HubEvent::StartMoving, HubEvent::ContinueClick, HubEvent::PlayClicked, HubEvent::RetryClicked})
            Hub::on(e, HubCallback::guarded(
                           this, [this, e](const std::any&) { heard.push_back(hubEventName(e)); }));
    }
    // The name must be spelled as hubEventName() gives it, since the comparison is exact.
    long count(const std::string& name) const { return std::count(heard.begin(), heard.end(), name); }
};

// The game's HUD document on a 1080 x 1920 portrait screen (3 pixels per unit), with the hub, the store
// and a touch hub that reads fingers. Every frame lasts 10 ms.
class HudTest : public ::testing::Test {
  protected:
    static constexpr Vec2 kScreen{1080.0f, 1920.0f};
    static constexpr double kDt = 0.01;

    // The size is set before any document exists, so the HUD is first laid out at 1080 / 3 = 360
    // by 1920 / 3 = 640 units.
    HudTest() : t(kDt, gameComponentRegistry()) { t.engine().setScreenSize(kScreen); }

    // Builds the scene; the HUD starts in the first step, at `startTime`.
    void open(bool fastBoot = true, bool staticJoystick = false) {
        auto hub = t.scene().createNode("Hub");
        hub->addComponent<Hub>();
        hub->addComponent<DataHandler>().SetData(DataType::FastBoot, fastBoot);
        t.scene().createNode("Input")->addComponent<TouchHandler>().simulateTouch = false;
        events = &t.scene().createNode("Recorder")->addComponent<HudEvents>();
        auto hud = std::make_shared<eng::Node>("Hud");  // filled before it joins, so it loads its file
        auto& document = hud->addComponent<eng::UIDocument>();
        document.source = "ui/Hud.xml";
        ui = &hud->addComponent<Ui>();
        ui->staticJoystick = staticJoystick;
        t.scene().add(hud);
        // Taken after the node has joined the scene, because joining is what loads the document
        // that the tests search by name.
        root = &document.root();
        step();
        startTime = now();
    }
    // Opens the HUD and waits until it takes touches.
    void openPlaying(bool staticJoystick = false) {
        open(true, staticJoystick);
        // Two frames past the 0.1 s that the HUD waits with fast boot on.
        runUntil(startTime + 0.12);
    }

    double now() { return t.engine().clock().time(); }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            t.engine().input().beginFrame();
            t.step();
        }
    }
    void runUntil(double time) {
        // Adding up steps of 0.01 can land a hair below the target; without the small margin that
        // would cost an extra frame. A time already reached runs no frame at all.
        while (now() < time - 1e-9)
            step();
    }
    void runFor(double seconds) { runUntil(now() + seconds); }

    // One frame in which the finger goes down, moves or lifts at `at` (pixels).
    void finger(TouchPhase phase, Vec2 at) {
        eng::Input& input = t.engine().input();
        input.beginFrame();
        // An entry already in the list is reused, so a whole drag stays one finger with id 0.
        if (input.touches.empty())
            input.touches.push_back({0, at, Vec2(0.0f), phase});
        // The delta must be worked out before the position is overwritten: going from 540 to 640
        // gives 100. A finger just added has its position at `at` already, so its delta is zero.
        input.touches[0].deltaPosition = at - input.touches[0].position;
        input.touches[0].position = at;
        input.touches[0].phase = phase;
        t.step();
    }
    // Takes two frames and leaves the finger down; a test that needs it lifted sends Ended itself.
    void drag(Vec2 from, Vec2 to) {
        finger(TouchPhase::Began, from);
        finger(TouchPhase::Moved, to);
    }

    // The lookup is dereferenced at once, so the name must be in the document.
    eng::Element& element(const char* name) { return *root->query(name); }
    // Visibility and display are separate properties. The joystick, the hand and the victory text
    // are checked by the first, the three buttons by the second.
    bool shown(const char* name) { return element(name).visible(); }
    bool displayed(const char* name) { return element(name).display() == Display::Flex; }
    // Distances from the left and bottom edges, in units, so y grows upwards as it does for
    // touches.
    Vec2 offsets(const char* name) { return {element(name).left(), element(name).bottom()}; }
    bool joystickShown() { return shown("JoystickEdge") && shown("JoystickCenter"); }
    eng::Label& money() { return *root->find<eng::Label>("MoneyLabel"); }
    // True only if the click reached the button; a button that is not displayed gives false.
    bool click(const char* name) { return t.scene().service<eng::UIScreen>().click(name); }

    eng::TestEngine t;
    // This pointer and the two below it are set by open() and point into the scene that `t` holds.
    Ui* ui = nullptr;
    HudEvents* events = nullptr;
    eng::Element* root = nullptr;
    double startTime = 0.0;
};

void expectNear(Vec2 actual, Vec2 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

TEST_F(HudTest, WaitsWithEverythingOutOfSightButShowsCoinsAtOnce) {
    open();
    for (const char* name : {"JoystickEdge", "JoystickCenter", "TutorialHand", "VictoryText"})
        EXPECT_FALSE(shown(name)) << name;
    for (const char* name : {"ContinueButton", "RetryButton", "PlayButton"})
        EXPECT_FALSE(displayed(name)) << name;

    // Zero and negative amounts are shown as they are, and large ones without separators: 1234567
    // reads "1234567".
    for (int coins : {1400, 0, -25, 1234567}) {
        Hub::emit(HubEvent::MoneyUpdate, coins);
        EXPECT_EQ(money().text(), std::to_string(coins));
    }
}

class HudStartDelay : public HudTest, public ::testing::WithParamInterface<bool> {};

TEST_P(HudStartDelay, TouchesAndTheHandWaitForTheCameraToLand) {
    bool fastBoot = GetParam();
    double delay = fastBoot ? 0.1 : 1.575;
    open(fastBoot);

    // The drag ends 20 ms before the delay does and the lift 10 ms before it, so the whole gesture
    // falls in the waiting time. Lifting also makes the next drag start as a new touch.
    runUntil(startTime + delay - 0.04);
    drag({540, 600}, {640, 600});  // two frames, the last one 20 ms before the delay ends
    EXPECT_FALSE(shown("TutorialHand"));
    EXPECT_FALSE(joystickShown()) << "touches do nothing before the delay";
    EXPECT_EQ(events->count("StartMoving"), 0);
    finger(TouchPhase::Ended, {640, 600});

    runUntil(startTime + delay + 0.02);
    EXPECT_TRUE(shown("TutorialHand"));
    drag({540, 600}, {640, 600});
    EXPECT_TRUE(joystickShown());
    EXPECT_EQ(events->count("StartMoving"), 1);
}

INSTANTIATE_TEST_SUITE_P(FastBoot, HudStartDelay, ::testing::Bool());

TEST_F(HudTest, TutorialHandSwingsFrom205To85AndBackInAnEndlessLoop) {
    open();
    std::vector<float> left;  // one sample a frame from the moment the hand shows: 150 per loop of 1.5 s
    // The limit of 500 frames ends the loop if the hand never shows; the size check below then
    // fails before any index is used.
    for (int frame = 0; frame < 500 && left.size() < 340; ++frame) {
        step();
        if (shown("TutorialHand"))
            left.push_back(element("TutorialHand").left());
    }
    ASSERT_EQ(left.size(), 340u);
    // The hand covers 120 units in 75 frames, 1.6 a frame, so the sample nearest a turning point
    // can miss it by about one frame's move.
    EXPECT_NEAR(*std::min_element(left.begin(), left.end()), 85.0f, 1.7f);
    EXPECT_NEAR(*std::max_element(left.begin(), left.end()), 205.0f, 1.7f);
    const float slack = 3.5f;  // a frame moves the hand 1.6 units; the first step may come a frame late
    for (int loop = 0; loop < 2; ++loop) {
        SCOPED_TRACE(loop);
        size_t base = static_cast<size_t>(loop) * 150;
        EXPECT_NEAR(left[base], 205.0f, slack);
        EXPECT_NEAR(left[base + 37], 145.0f, slack) << "linear: halfway at a quarter of the loop";
        EXPECT_NEAR(left[base + 75], 85.0f, slack);
        EXPECT_NEAR(left[base + 112], 145.0f, slack);
        EXPECT_NEAR(left[base + 149], 205.0f, slack);
    }
}

TEST_F(HudTest, DragWithinTheFourPixelDeadZoneDoesNothing) {
    openPlaying();
    finger(TouchPhase::Began, {300, 300});
    // Distance counts from where the finger went down, not from the last frame: the step from
    // (300, 304) to (296, 300) is 5.7 pixels long and still does nothing. Exactly 4 pixels is
    // inside the zone.
    for (Vec2 at : {Vec2(303, 300), Vec2(300, 304), Vec2(296, 300)})  // 3, 4 and 4 pixels away
        finger(TouchPhase::Moved, at);
    EXPECT_FALSE(joystickShown());
    EXPECT_EQ(events->count("StartMoving"), 0);
    EXPECT_TRUE(shown("TutorialHand"));
    const float before = element("TutorialHand").left();
    step(5);
    EXPECT_NE(element("TutorialHand").left(), before) << "the hand keeps swinging";

    finger(TouchPhase::Moved, {305, 300});
    EXPECT_TRUE(joystickShown()) << "five pixels leave the dead zone";
    // 54 pixels of 1080 are 0.05 widths, and 0.05 x 360 units gives the 18 below.
    finger(TouchPhase::Moved, {354, 300});
    expectNear(offsets("JoystickCenter"), {18, 0});

    // Back near the start point the knob stops following, though the finger still moves.
    finger(TouchPhase::Moved, {302, 301});
    expectNear(offsets("JoystickCenter"), {18, 0});
    EXPECT_TRUE(joystickShown());
    finger(TouchPhase::Ended, {302, 301});
    EXPECT_FALSE(joystickShown());
}

TEST_F(HudTest, FirstDragAnnouncesStartMovingOnceAndTheHandGoesAway) {
    openPlaying();
    drag({540, 600}, {600, 600});
    // Further moves of this drag, and the second drag below, must not add another event.
    finger(TouchPhase::Moved, {650, 640});
    finger(TouchPhase::Ended, {650, 640});
    drag({200, 200}, {100, 100});
    EXPECT_EQ(events->count("StartMoving"), 1);
    EXPECT_FALSE(shown("TutorialHand"));
    // The hidden hand keeps its last offset, so an exact comparison later shows whether anything
    // still moves it.
    const float stopped = element("TutorialHand").left();
    runFor(0.5);
    EXPECT_EQ(element("TutorialHand").left(), stopped) << "its animation is killed";
}

TEST_F(HudTest, KnobFollowsTheDisplacementUpToATenthOfTheWidth) {
    openPlaying();
    struct Case {
        Vec2 delta;  // screen widths
        Vec2 knob;   // units from the ring's centre
    };
    // The cap of 36 units, a tenth of 360, applies to the length and not to each axis, so a full
    // diagonal gives about 25.5 on both.
    const float diagonal = 36.0f / std::sqrt(2.0f);
    const Case cases[] = {
        {{0.05f, 0.0f}, {18.0f, 0.0f}},
        {{0.0f, 0.05f}, {0.0f, 18.0f}},  // vertical displacements are in widths too
        {{0.1f, 0.0f}, {36.0f, 0.0f}},
        {{0.2f, 0.0f}, {36.0f, 0.0f}},
        {{-0.5f, 0.0f}, {-36.0f, 0.0f}},
        {{0.2f * 0.7071068f, 0.2f * 0.7071068f}, {diagonal, diagonal}},
        {{0.03f, -0.04f}, {10.8f, -14.4f}},  // length 18: inside the ring, untouched
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.delta.x << ", " << c.delta.y);
        // Called directly with a displacement in widths, so neither the dead zone nor touch timing
        // plays a part.
        ui->MoveJoystick({540, 960}, c.delta);
        expectNear(offsets("JoystickCenter"), c.knob);
    }
}

TEST_F(HudTest, RingStandsUnderTheFingerOrAtItsFixedPlace) {
    openPlaying();
    drag({540, 960}, {600, 960});
    // The ring stands where the drag began, 540 / 3 and 960 / 3, not where the finger is now.
    expectNear(offsets("JoystickEdge"), {180, 320});  // the screen's centre
    finger(TouchPhase::Ended, {600, 960});
    drag({108, 192}, {140, 200});
    expectNear(offsets("JoystickEdge"), {36, 64});
    finger(TouchPhase::Ended, {140, 200});

    // A taller phone shows more of the frame above; the ring still stands under the finger.
    t.engine().setScreenSize({1080, 2400});
    drag({540, 2000}, {600, 2000});
    expectNear(offsets("JoystickEdge"), {180, 2000.0f / 3.0f});

    // The flag is read when the joystick moves, so changing it after the start takes effect. Both
    // touches below then give the same ring place, while the knob still follows the displacement.
    ui->staticJoystick = true;
    for (Vec2 start : {Vec2(108, 192), Vec2(1000, 1800)}) {
        ui->MoveJoystick(start, {0.05f, 0.0f});
        expectNear(offsets("JoystickEdge"), {180, 140});
        expectNear(offsets("JoystickCenter"), {18, 0});
    }
}

TEST_F(HudTest, WithoutAMinerTheFirstDragStillRemovesTheHandButNoJoystickShows) {
    openPlaying();
    Hub::emit(HubEvent::NoPlayer);
    // Read before the drag, to show that the ring is not even moved while hidden.
    const Vec2 edgeBefore = offsets("JoystickEdge");
    drag({540, 600}, {700, 600});
    EXPECT_EQ(events->count("StartMoving"), 1);
    EXPECT_FALSE(shown("TutorialHand"));
    EXPECT_FALSE(joystickShown());
    expectNear(offsets("JoystickEdge"), edgeBefore);
}

TEST_F(HudTest, WinShowsVictoryAndContinueAfter3_5SecondsThenPlayAfter3More) {
    openPlaying();
    drag({540, 600}, {700, 600});
    ASSERT_TRUE(joystickShown());

    Hub::emit(HubEvent::CoreExplosionBegin);
    const double win = now();
    // No frame has run since the emit, so the HUD must hide these inside the event call itself.
    EXPECT_FALSE(joystickShown());
    EXPECT_FALSE(shown("TutorialHand"));
    // The finger from the earlier drag is still down, so this continues a touch that began before
    // the win.
    finger(TouchPhase::Moved, {800, 700});
    EXPECT_FALSE(joystickShown()) << "touches are no longer taken";

    runUntil(win + 3.48);
    EXPECT_FALSE(shown("VictoryText"));
    EXPECT_FALSE(displayed("ContinueButton"));
    EXPECT_FALSE(click("ContinueButton"));
    runUntil(win + 3.52);
    EXPECT_TRUE(shown("VictoryText"));
    EXPECT_TRUE(displayed("ContinueButton"));
    EXPECT_FALSE(shown("TutorialHand")) << "the hand stays away";

    step();  // laid out, so the button can be clicked
    ASSERT_TRUE(click("ContinueButton"));
    // The three seconds to the Play button count from this press, not from the win.
    const double pressed = now();
    EXPECT_EQ(events->count("ContinueClick"), 1);
    EXPECT_FALSE(displayed("ContinueButton"));
    EXPECT_FALSE(shown("VictoryText"));

    runUntil(pressed + 2.98);
    EXPECT_FALSE(displayed("PlayButton"));
    runUntil(pressed + 3.02);
    EXPECT_TRUE(displayed("PlayButton"));
    step();
    ASSERT_TRUE(click("PlayButton"));
    EXPECT_EQ(events->count("PlayClicked"), 1);
    EXPECT_FALSE(displayed("PlayButton"));
}

TEST_F(HudTest, FailureShowsRetryAfter1_5SecondsAndItStaysUntilTheReload) {
    openPlaying();
    Hub::emit(HubEvent::LevelFailed);
    const double failed = now();
    EXPECT_FALSE(shown("TutorialHand"));
    drag({540, 600}, {700, 600});
    EXPECT_FALSE(joystickShown());
    EXPECT_EQ(events->count("StartMoving"), 0);

    runUntil(failed + 1.48);
    EXPECT_FALSE(displayed("RetryButton"));
    runUntil(failed + 1.52);
    EXPECT_TRUE(displayed("RetryButton"));
    EXPECT_FALSE(displayed("ContinueButton"));
    EXPECT_FALSE(shown("VictoryText"));
    step();
    ASSERT_TRUE(click("RetryButton"));
    EXPECT_EQ(events->count("RetryClicked"), 1);
    // Unlike Continue and Play, this button does not hide when clicked.
    EXPECT_TRUE(displayed("RetryButton"));
}

TEST_F(HudTest, NotEnoughMoneyFlashesRedAndASecondFlashStartsAgain) {
    open();
    const eng::Vec4 red(1, 0, 0, 1);
    const eng::Vec4 white(1, 1, 1, 1);
    Hub::emit(HubEvent::BuyNotEnoughMoney);
    EXPECT_EQ(money().textColor(), red);
    runFor(0.2);
    EXPECT_GT(money().textColor().g, 0.3f) << "fading back";
    EXPECT_LT(money().textColor().g, 1.0f);

    Hub::emit(HubEvent::BuyNotEnoughMoney);
    EXPECT_EQ(money().textColor(), red);
    runFor(0.15);  // past the end of the first flash
    EXPECT_LT(money().textColor().g, 0.9f) << "the first fade does not pull the colour back";
    // 0.15 + 0.16 = 0.31 s since the second flash, just past the fade's 0.3 s, so the colour must
    // be exactly white.
    runFor(0.16);
    EXPECT_EQ(money().textColor(), white);
}

// The fade back to white follows an in-out sine: slow at both ends and fast in the middle; only green and
// blue move, red and alpha stay full.
TEST_F(HudTest, NotEnoughMoneyFadesFromRedToWhiteOnAnInOutSine) {
    // The default ease is shared by the whole process, so it is kept here and put back at the end
    // for the tests that follow.
    const eng::Ease was = eng::Tweens::defaultEase();
    eng::Tweens::setDefaultEase(eng::Ease::InOutSine);  // the game's default, set by its flow controller
    open();
    Hub::emit(HubEvent::BuyNotEnoughMoney);
    const double flashAt = now();
    for (double share : {0.25, 0.5, 0.75}) {
        // 0.3 x 0.25 = 0.075 s is not a whole number of frames, so the check comes at 0.08 s. The
        // curve gains about 0.019 in those 5 ms, which the tolerance of 0.02 just covers.
        runUntil(flashAt + 0.3 * share);
        const eng::Vec4 colour = money().textColor();
        // Gives about 0.146, 0.5 and 0.854 for the three shares; a linear fade would give 0.25 at
        // the first and fail.
        const float expected = static_cast<float>((1.0 - std::cos(3.14159265358979 * share)) / 2.0);
        EXPECT_NEAR(colour.g, expected, 0.02f) << share;
        EXPECT_NEAR(colour.b, expected, 0.02f) << share;
        EXPECT_EQ(colour.r, 1.0f);
        EXPECT_EQ(colour.a, 1.0f);
    }
    eng::Tweens::setDefaultEase(was);
}

TEST(HudDocument, AMissingElementIsAContentFaultNamingIt) {
    eng::EngineConfig config;
    config.fixedDelta = 0.01;
    config.contentDir = COREBREAKER_FIXTURES_DIR "/ui";  // a toolkit fixture without the victory text
    config.dataDir = eng::TestEngine::makeTempDir();
    eng::Engine engine(config, gameComponentRegistry());
    engine.scene().createNode("Hub")->addComponent<DataHandler>();
    auto hud = std::make_shared<eng::Node>("Hud");
    hud->addComponent<eng::UIDocument>().source = "hud.xml";
    hud->addComponent<Ui>();
    engine.scene().add(hud);
    try {
        // The HUD looks up its elements when it starts, so the error comes out of the first step
        // and not out of adding the node.
        engine.step();
        FAIL() << "started without its elements";
    } catch (const eng::ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("\"VictoryText\""), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace game
