/*
 * Checks how raw touches and the mouse become Began, Move and End events. A test feeds one frame
 * of input through frame(), the TouchHandler reads it during the step, and the TouchRecorder
 * appends what it hears to the fixture's list. The handler follows one pointer at a time, so many
 * tests are about which finger is followed and when it is let go. Others cover buttons, pauses and
 * listener lists that change during a dispatch. The mouse stands in for touches unless a test
 * calls useTouches().
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "TestEngine.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/UIDocument.h"
#include "input/TouchHandler.h"

namespace game {
namespace {

using eng::TouchPhase;
using eng::Vec2;

// Keeps the data together with the type it was heard under, so that one list shows the order
// across all three types.
struct Event {
    TouchEventType type;
    TouchData data;
};

// A listener that records every touch event it hears.
class TouchRecorder : public eng::ComponentOf<TouchRecorder> {
  public:
    static constexpr const char* kTypeName = "TouchRecorder";
    std::vector<Event>* events = nullptr;

    // Registration waits for start(), which runs in a step. The handler must exist by then, since
    // making a new one drops the listeners registered before it.
    void start() override {
        TouchHandler::on(TouchEventType::Began, TouchCallback::bind(this, &TouchRecorder::began));
        TouchHandler::on(TouchEventType::Move, TouchCallback::bind(this, &TouchRecorder::moved));
        TouchHandler::on(TouchEventType::End, TouchCallback::bind(this, &TouchRecorder::ended));
    }
    void began(TouchData td) { events->push_back({TouchEventType::Began, td}); }
    void moved(TouchData td) { events->push_back({TouchEventType::Move, td}); }
    void ended(TouchData td) { events->push_back({TouchEventType::End, td}); }
};

// A headless engine on a 1080 x 1920 portrait screen with a touch hub and one recording listener. Each
// frame() feeds the platform input the way the platform layer does, then steps.
class TouchHandlerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The width of 1080 is the divisor behind the relative deltas expected in these tests.
        t.engine().setScreenSize(Vec2(1080.0f, 1920.0f));
        handler = &t.scene().createNode("Hub")->addComponent<TouchHandler>();
        t.scene().createNode("Listener")->addComponent<TouchRecorder>().events = &events;
        t.step();  // listeners register when they start
    }

    // The order matters: beginFrame opens the new input frame, feed writes into it, and the step
    // lets the handler read it. Without a feed the frame passes with no new report, as for a
    // finger or button held at rest.
    void frame(const std::function<void(eng::Input&)>& feed = {}) {
        eng::Input& input = t.engine().input();
        input.beginFrame();
        if (feed)
            feed(input);
        t.step();
    }

    // Reports a finger as the platform does: a new touch, or a change of an existing one.
    static void finger(eng::Input& input, int id, TouchPhase phase, Vec2 position) {
        auto it = std::find_if(input.touches.begin(), input.touches.end(),
                               [id](const eng::Touch& touch) { return touch.fingerId == id; });
        if (it == input.touches.end()) {
            // An unknown finger is added with a zero delta and whatever phase was given, so a test
            // can also show a finger that first appears as Moved.
            input.touches.push_back({id, position, Vec2(0.0f), phase});
            return;
        }
        // Must come before the position is overwritten, as it measures from the old one. It adds
        // up, so two reports within one frame give their sum.
        it->deltaPosition += position - it->position;
        it->position = position;
        it->phase = phase;
    }
    // Call it before feeding fingers; with simulateTouch on, the handler takes the mouse and
    // ignores touches.
    void useTouches() { handler->simulateTouch = false; }

    std::vector<TouchEventType> types() const {
        std::vector<TouchEventType> out;
        for (const Event& e : events)
            out.push_back(e.type);
        return out;
    }

    eng::TestEngine t;
    TouchHandler* handler = nullptr;
    std::vector<Event> events;
};

// Compares with float tolerance, because quotients such as 54 / 1080 are not exact in binary.
void expectVec(Vec2 actual, Vec2 expected) {
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
}

TEST_F(TouchHandlerTest, TapWithoutMovementBeginsAndEndsWhereItCameDown) {
    useTouches();
    // The finger id is 3 with no other finger down: the handler goes by the phase, not by the id
    // being 0.
    frame([](eng::Input& in) { finger(in, 3, TouchPhase::Began, Vec2(200, 300)); });
    frame();  // stationary: nothing
    frame([](eng::Input& in) { finger(in, 3, TouchPhase::Ended, Vec2(200, 300)); });

    using T = TouchEventType;
    ASSERT_EQ(types(), (std::vector<T>{T::Began, T::End}));
    expectVec(events[0].data.startPosition, Vec2(200, 300));
    expectVec(events[0].data.currentPosition, Vec2(200, 300));
    expectVec(events[1].data.currentPosition, Vec2(200, 300));
    expectVec(events[1].data.relativeTotalDelta, Vec2(0, 0));
}

// The finger moves straight up, so a division by the height would show. From 600 to 1140 is 540
// pixels, and 540 / 1080 is 0.5, where the height of 1920 would give about 0.28. The last move
// alone is 270 pixels, or 0.25.
TEST_F(TouchHandlerTest, DeltasAreDividedByTheWidthInBothDirections) {
    useTouches();
    frame([](eng::Input& in) { finger(in, 0, TouchPhase::Began, Vec2(540, 600)); });
    frame([](eng::Input& in) { finger(in, 0, TouchPhase::Moved, Vec2(540, 870)); });
    frame([](eng::Input& in) { finger(in, 0, TouchPhase::Moved, Vec2(540, 1140)); });

    ASSERT_EQ(events.size(), 3u);
    const TouchData& last = events[2].data;
    expectVec(last.startPosition, Vec2(540, 600));
    expectVec(last.currentPosition, Vec2(540, 1140));
    expectVec(last.relativeTotalDelta, Vec2(0, 0.5f));
    expectVec(last.relativeDelta, Vec2(0, 270.0f / 1080.0f));
}

TEST_F(TouchHandlerTest, SecondFingerTakesOverButKeepsTheFirstStartPoint) {
    useTouches();
    using T = TouchEventType;
    frame([](eng::Input& in) { finger(in, 1, TouchPhase::Began, Vec2(100, 100)); });
    frame([](eng::Input& in) { finger(in, 2, TouchPhase::Began, Vec2(500, 500)); });
    ASSERT_EQ(types(), (std::vector<T>{T::Began, T::Began}));
    // The second Began repeats the first finger's start point for both positions; where the second
    // finger came down does not show until it moves.
    expectVec(events[1].data.startPosition, Vec2(100, 100));
    expectVec(events[1].data.currentPosition, Vec2(100, 100));

    frame([](eng::Input& in) {
        finger(in, 1, TouchPhase::Moved, Vec2(150, 150));  // A is no longer followed
        finger(in, 2, TouchPhase::Moved, Vec2(640, 500));
    });
    ASSERT_EQ(types(), (std::vector<T>{T::Began, T::Began, T::Move}));
    expectVec(events[2].data.startPosition, Vec2(100, 100));
    expectVec(events[2].data.currentPosition, Vec2(640, 500));
    // Measured from the first finger's start to the second finger's position: 640 - 100 = 540 and
    // 500 - 100 = 400 pixels, each divided by the width.
    expectVec(events[2].data.relativeTotalDelta, Vec2(540.0f / 1080.0f, 400.0f / 1080.0f));

    frame([](eng::Input& in) { finger(in, 1, TouchPhase::Ended, Vec2(150, 150)); });
    EXPECT_EQ(events.size(), 3u) << "the end of a finger that is not followed is ignored";

    // B lifts; A, still down in the platform's eyes, moves: nothing until a new touch begins.
    frame([](eng::Input& in) { finger(in, 2, TouchPhase::Ended, Vec2(640, 500)); });
    frame([](eng::Input& in) { finger(in, 1, TouchPhase::Began, Vec2(150, 150)); });
    events.clear();
    // The finger vanishes without an end phase, and then another appears already moving, without a
    // Began. Neither gives an event.
    frame([](eng::Input& in) { in.touches.clear(); });
    frame([](eng::Input& in) { finger(in, 7, TouchPhase::Moved, Vec2(10, 10)); });
    EXPECT_TRUE(events.empty());
}

TEST_F(TouchHandlerTest, AFingerLeftBehindProducesNothingAfterTheFollowedOneLifts) {
    useTouches();
    using T = TouchEventType;
    // Both fingers come down in the same frame. Each gives a Began, and the later one in the list
    // is the one followed.
    frame([](eng::Input& in) {
        finger(in, 1, TouchPhase::Began, Vec2(100, 100));
        finger(in, 2, TouchPhase::Began, Vec2(500, 500));
    });
    frame([](eng::Input& in) { finger(in, 2, TouchPhase::Ended, Vec2(500, 500)); });
    frame([](eng::Input& in) { finger(in, 1, TouchPhase::Moved, Vec2(120, 100)); });
    frame([](eng::Input& in) { finger(in, 1, TouchPhase::Ended, Vec2(120, 100)); });
    EXPECT_EQ(types(), (std::vector<T>{T::Began, T::Began, T::End}));
}

TEST_F(TouchHandlerTest, CancelledTouchEndsLikeALiftedOne) {
    useTouches();
    using T = TouchEventType;
    frame([](eng::Input& in) { finger(in, 0, TouchPhase::Began, Vec2(100, 100)); });
    // The cancel also carries a new position, and the End reports it: 208 - 100 = 108 pixels, or
    // 0.1 of the width.
    frame([](eng::Input& in) { finger(in, 0, TouchPhase::Canceled, Vec2(208, 100)); });
    ASSERT_EQ(types(), (std::vector<T>{T::Began, T::End}));
    expectVec(events[1].data.relativeTotalDelta, Vec2(0.1f, 0));

    // No finger is followed any more: a new touch starts measuring from its own start.
    frame([](eng::Input& in) { finger(in, 4, TouchPhase::Began, Vec2(700, 700)); });
    expectVec(events[2].data.startPosition, Vec2(700, 700));
}

// simulateTouch is left at its starting value here, which shows that the mouse is the default
// source.
TEST_F(TouchHandlerTest, TouchesAreIgnoredWhileTheMouseStandsIn) {
    frame([](eng::Input& in) { finger(in, 0, TouchPhase::Began, Vec2(100, 100)); });
    EXPECT_TRUE(events.empty());
}

TEST_F(TouchHandlerTest, HeldMouseMovesEveryFrameAndMeasuresTheFirstMoveFromThePress) {
    using T = TouchEventType;
    frame([](eng::Input& in) { in.mousePosition = {900, 900, 0}; });  // hovering is not a touch
    // A press gives a Began at the pointer's current place. The earlier hover at (900, 900) must
    // not leak into the start point or into the first delta.
    frame([](eng::Input& in) {
        in.mousePosition = {300, 400, 0};
        in.pressMouse(0);
    });
    // 54 pixels from the press, so 54 / 1080 = 0.05. That is also the total once the mouse rests,
    // while the delta of each resting frame is 0.
    frame([](eng::Input& in) { in.mousePosition = {354, 400, 0}; });
    // Unlike a finger at rest, a held button sends a Move in each frame, here two with no
    // movement.
    frame();  // held at rest
    frame();
    frame([](eng::Input& in) { in.releaseMouse(0); });
    frame();

    ASSERT_EQ(types(), (std::vector<T>{T::Began, T::Move, T::Move, T::Move, T::End}));
    expectVec(events[0].data.startPosition, Vec2(300, 400));
    expectVec(events[1].data.relativeDelta, Vec2(0.05f, 0));
    expectVec(events[2].data.relativeDelta, Vec2(0, 0));
    expectVec(events[3].data.relativeDelta, Vec2(0, 0));
    expectVec(events[3].data.relativeTotalDelta, Vec2(0.05f, 0));
    expectVec(events[4].data.currentPosition, Vec2(354, 400));
}

TEST_F(TouchHandlerTest, ClickWithinOneFrameStillEnds) {
    using T = TouchEventType;
    // Press and release arrive in the same frame, so the handler has to report both. If the End
    // were lost, the next press would follow a touch that never closed.
    frame([](eng::Input& in) {
        in.mousePosition = {300, 400, 0};
        in.pressMouse(0);
        in.releaseMouse(0);
    });
    frame([](eng::Input& in) {
        in.mousePosition = {800, 100, 0};
        in.pressMouse(0);
    });
    ASSERT_EQ(types(), (std::vector<T>{T::Began, T::End, T::Began}));
    expectVec(events[2].data.startPosition, Vec2(800, 100));
}

// The game's overlay on the 1080 x 1920 screen (3 pixels a unit): its retry button, shown alone, stands
// centred 128 units above the bottom edge.
TEST_F(TouchHandlerTest, ATouchBegunOnAShownButtonIsTheButtonsAndAPausedGameFollowsNone) {
    useTouches();
    auto hud = std::make_shared<eng::Node>("Hud");
    auto& document = hud->addComponent<eng::UIDocument>();
    document.source = "ui/Hud.xml";
    t.scene().add(hud);
    eng::Button* retry = document.root().find<eng::Button>("RetryButton");
    ASSERT_NE(retry, nullptr);
    // The other buttons are hidden so that the retry button alone decides the layout and the hit.
    for (const char* other : {"ContinueButton", "PlayButton"})
        document.root().find<eng::Button>(other)->setDisplay(eng::Display::None);
    // Half of 1080 is 540, and 128 units at 3 pixels each are 384: the centre of the retry button.
    const Vec2 onRetry(540, 384);
    auto tapAt = [&](Vec2 at) {
        frame([&](eng::Input& in) { finger(in, 1, TouchPhase::Began, at); });
        frame([&](eng::Input& in) { finger(in, 1, TouchPhase::Ended, at); });
    };

    // The button is shown one frame ahead of the tap, so the change is in place before the finger
    // comes down. It is hidden again in the same way below.
    frame([&](eng::Input&) { retry->setDisplay(eng::Display::Flex); });
    tapAt(onRetry);
    EXPECT_TRUE(events.empty()) << "the button's tap is no tap in the world";

    retry->setDisplay(eng::Display::None);
    frame();
    tapAt(onRetry);
    EXPECT_EQ(types(), (std::vector<TouchEventType>{TouchEventType::Began, TouchEventType::End}));

    events.clear();
    // Away from the button, so the pause alone keeps this tap from the listeners. The same tap
    // counts once the pause is over.
    t.engine().clock().setPaused(true);
    tapAt(Vec2(200, 900));
    EXPECT_TRUE(events.empty());
    t.engine().clock().setPaused(false);
    tapAt(Vec2(200, 900));
    EXPECT_EQ(types(), (std::vector<TouchEventType>{TouchEventType::Began, TouchEventType::End}));
}

// A pause that comes while a finger is followed ends that touch where the finger was last seen, as a
// lift would; the finger's later moves and lift are no touch any more.
TEST_F(TouchHandlerTest, APauseEndsTheFollowedTouchWhereItWasLastSeen) {
    using T = TouchEventType;
    useTouches();
    frame([](eng::Input& in) { finger(in, 2, TouchPhase::Began, Vec2(100, 500)); });
    frame([](eng::Input& in) { finger(in, 2, TouchPhase::Moved, Vec2(160, 520)); });
    // The handler meets the pause in the next step, which also brings a new position. The End must
    // report (160, 520), the last place seen before the pause, and not (400, 600).
    t.engine().clock().setPaused(true);
    frame([](eng::Input& in) { finger(in, 2, TouchPhase::Moved, Vec2(400, 600)); });
    ASSERT_EQ(types(), (std::vector<T>{T::Began, T::Move, T::End}));
    expectVec(events[2].data.startPosition, Vec2(100, 500));
    expectVec(events[2].data.currentPosition, Vec2(160, 520));
    frame();
    EXPECT_EQ(events.size(), 3u) << "ended once";

    // The finger is still down when the game resumes, but with no new Began it is not picked up
    // again.
    t.engine().clock().setPaused(false);
    frame([](eng::Input& in) { finger(in, 2, TouchPhase::Moved, Vec2(420, 610)); });
    frame([](eng::Input& in) { finger(in, 2, TouchPhase::Ended, Vec2(420, 610)); });
    EXPECT_EQ(events.size(), 3u) << "the dropped finger is no longer followed";
}

// A listener made of a plain counter, owned by a component so that it can be bound and unbound.
class MoveCounter : public eng::ComponentOf<MoveCounter> {
  public:
    static constexpr const char* kTypeName = "MoveCounter";
    int moves = 0;
    void moved(TouchData) { ++moves; }
    // Gives an equal binding on each call, so off() needs no stored copy.
    TouchCallback callback() { return TouchCallback::bind(this, &MoveCounter::moved); }
};

TEST_F(TouchHandlerTest, ListenerRegisteredTwiceIsCalledTwiceAndOneOffRemovesOne) {
    auto& counter = t.scene().createNode("Counter")->addComponent<MoveCounter>();
    TouchHandler::on(TouchEventType::Move, counter.callback());
    TouchHandler::on(TouchEventType::Move, counter.callback());
    // The frame of the press sends a Began and no Move. The count therefore starts with the next
    // frame, where two registrations make two calls.
    frame([](eng::Input& in) { in.pressMouse(0); });
    frame();
    EXPECT_EQ(counter.moves, 2);

    TouchHandler::off(TouchEventType::Move, counter.callback());  // a new binding equals the old ones
    frame();
    EXPECT_EQ(counter.moves, 3);

    TouchHandler::off(TouchEventType::End, counter.callback());  // not registered there: no effect
    TouchHandler::off(TouchEventType::Move, counter.callback());
    frame();
    EXPECT_EQ(counter.moves, 3);
}

TEST_F(TouchHandlerTest, RemovedListenerIsNeverCalled) {
    auto* node = t.scene().createNode("Counter").get();
    int moves = 0;
    auto& counter = node->addComponent<MoveCounter>();
    // A guarded lambda is tied to the component's life like a bound method. It counts in a local
    // variable, which can still be read after the component is gone.
    TouchHandler::on(TouchEventType::Move,
                     TouchCallback::guarded(&counter, [&moves](TouchData) { ++moves; }));
    frame([](eng::Input& in) { in.pressMouse(0); });
    frame();
    EXPECT_EQ(moves, 1);
    // The button is still held, so the next frame sends another Move that the removed listener
    // would otherwise count.
    t.scene().removeNow(*node);
    frame();
    EXPECT_EQ(moves, 1);
}

// Listeners that change the list while it is being walked.
class Reentrant : public eng::ComponentOf<Reentrant> {
  public:
    static constexpr const char* kTypeName = "Reentrant";
    std::vector<int>* calls = nullptr;
    int id = 0;
    bool removeSelf = false;
    Reentrant* addOnCall = nullptr;

    TouchCallback callback() { return TouchCallback::bind(this, &Reentrant::moved); }
    void moved(TouchData) {
        // The id is noted before the list is changed, so the order of calls is kept even when the
        // listener removes itself.
        calls->push_back(id);
        if (removeSelf)
            TouchHandler::off(TouchEventType::Move, callback());
        if (addOnCall) {
            TouchHandler::on(TouchEventType::Move, addOnCall->callback());
            // Cleared after use, so that later dispatches do not register the same listener again.
            addOnCall = nullptr;
        }
    }
};

// Unlike the hub, which refuses changes during an emission, a touch dispatch walks the live list
// by place. The fixture's recorder holds place 0, a place 1 and b place 2. When a removes itself,
// b moves to place 1 while the walk goes on to place 2, now past the end. In the next frame b adds
// late at place 2, and the walk still reaches it.
TEST_F(TouchHandlerTest, ListenerAddedDuringDispatchRunsAndTheOneMovingIntoARemovedPlaceWaits) {
    std::vector<int> calls;
    auto make = [&](int id) -> Reentrant& {
        auto& r = t.scene().createNode("R")->addComponent<Reentrant>();
        r.calls = &calls;
        r.id = id;
        return r;
    };
    Reentrant& a = make(1);
    Reentrant& b = make(2);
    Reentrant& late = make(3);
    a.removeSelf = true;
    b.addOnCall = &late;
    TouchHandler::on(TouchEventType::Move, a.callback());
    TouchHandler::on(TouchEventType::Move, b.callback());

    frame([](eng::Input& in) { in.pressMouse(0); });
    frame();  // a removes itself, so b slides into its place and waits for the next dispatch
    EXPECT_EQ(calls, (std::vector<int>{1}));
    frame();  // b adds late, which runs in the same dispatch
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));
}

TEST_F(TouchHandlerTest, NewTouchHandlerDropsTheListenersOfTheEarlierScene) {
    // The recorder registered with the first handler during SetUp. The press would give it a Began
    // if the second handler had kept the old list.
    t.scene().createNode("Hub2")->addComponent<TouchHandler>();
    handler->simulateTouch = false;  // only the new hub reads the mouse
    frame([](eng::Input& in) { in.pressMouse(0); });
    EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace game
