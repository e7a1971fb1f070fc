/*
 * Checks the easing curves and the Tweens service that animates nodes and plain values over game
 * time. The fixture steps an engine in frames of 0.1 s, so a frame count stands for a time and
 * expected values can be worked out by hand. Tweens are created through the scene's service,
 * advance only when the engine steps and are watched through their handles. Callbacks made by
 * Listener append names to one shared vector, which shows both that they fired and in which order.
 * The default ease is static state, so the fixture sets it to linear and puts the old value back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TestEngine.h"
#include "engine/tween/Tweens.h"

namespace eng {
namespace {

// Records what its callbacks were told, and is the owner those callbacks answer to.
class Listener : public ComponentOf<Listener> {
  public:
    static constexpr const char* kTypeName = "TweenListener";
    // Points at the fixture's vector and is set by listener(). record() does not check it, so a
    // Listener added by hand must not hand out callbacks.
    std::vector<std::string>* events = nullptr;

    // Guarded by this component, so the callback goes quiet when its owner is removed. The name is
    // captured by value because the callback runs long after this call has returned.
    Callback<> record(std::string what) {
        return Callback<>::guarded(this, [this, what] { events->push_back(what); });
    }
};

class TweenTest : public ::testing::Test {
  protected:
    // savedEase is read in the initialiser list, before the body switches the default to linear.
    // Without the restore in the destructor, the ease chosen by one test would leak into the next.
    TweenTest() : t(0.1), savedEase(Tweens::defaultEase()) { Tweens::setDefaultEase(Ease::Linear); }
    ~TweenTest() override { Tweens::setDefaultEase(savedEase); }

    // Looked up on each call instead of being kept, so that after resetScene it yields the service
    // of the new scene.
    Tweens& tweens() { return t.scene().service<Tweens>(); }
    std::shared_ptr<Node> node(const std::string& name = "n") { return t.scene().createNode(name); }
    // Makes a new node per call, so removing one listener leaves the others alone. They share one
    // vector, which keeps the order between them.
    Listener& listener(const std::string& name = "listener") {
        auto owner = node(name);
        auto& l = owner->addComponent<Listener>();
        l.events = &events;
        return l;
    }
    // A float tween of `value` owned by a fresh listener node.
    TweenHandle floatTween(float& value, float end, float duration) {
        // The variable is captured by reference and must stay alive while the engine steps. The
        // owner's node name is also used by a test that finds and removes it.
        return tweens().to(
            listener("floatOwner"), [&value] { return value; }, [&value](float v) { value = v; }, end,
            duration);
    }

    TestEngine t;
    Ease savedEase;
    std::vector<std::string> events;
};

// For values sampled on the way. Many end values are compared exactly instead, because a tween has
// to land on its target and not merely near it.
constexpr float kEps = 1e-5f;

void expectNear(const Vec3& actual, const Vec3& expected) {
    EXPECT_LT(glm::length(actual - expected), 1e-5f) << actual.x << ", " << actual.y << ", " << actual.z;
}

TEST(Ease, KnownValuesOfTheStandardCurves) {
    const float pi = 3.14159265358979f;
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // The quadratic cases can be checked by hand: OutQuad at 0.3 is 1 - 0.7 * 0.7 = 0.51. The
    // InBounce inputs 0.8, 0.5, 0.1 and 0.02 mirror to 0.2, 0.5, 0.9 and 0.98, which puts one in
    // each of the four arcs. OutBack at 0.5 gives about 1.088, so a curve may overshoot 1 on the
    // way.
    const Case cases[] = {
        {Ease::Linear, 0.37f, 0.37f},
        {Ease::InSine, 0.5f, 1.0f - std::cos(pi / 4.0f)},
        {Ease::OutSine, 0.5f, std::sin(pi / 4.0f)},
        {Ease::InOutSine, 0.25f, (1.0f - std::cos(pi / 4.0f)) / 2.0f},
        {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::InQuad, 0.3f, 0.09f},
        {Ease::OutQuad, 0.3f, 0.51f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        // Bounce in is one minus bounce out mirrored; each arc of bounce out is 7.5625 t'^2 + c.
        {Ease::InBounce, 0.8f, 1.0f - 7.5625f * 0.2f * 0.2f},
        {Ease::InBounce, 0.5f, 1.0f - (7.5625f * (0.5f - 1.5f / 2.75f) * (0.5f - 1.5f / 2.75f) + 0.75f)},
        {Ease::InBounce, 0.1f, 1.0f - (7.5625f * (0.9f - 2.25f / 2.75f) * (0.9f - 2.25f / 2.75f) + 0.9375f)},
        {Ease::InBounce, 0.02f,
         1.0f - (7.5625f * (0.98f - 2.625f / 2.75f) * (0.98f - 2.625f / 2.75f) + 0.984375f)},
        {Ease::OutBounce, 0.2f, 7.5625f * 0.04f},
        {Ease::OutBack, 0.5f, 1.0f + 2.70158f * -0.125f + 1.70158f * 0.25f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(easeAt(c.ease, c.t), c.expected, 1e-6f) << static_cast<int>(c.ease) << " at " << c.t;
    // The ends are compared without a tolerance. A formula alone need not manage that: OutBack at
    // 0 is 1 - 2.70158 + 1.70158, which can miss 0 by a rounding error.
    for (Ease e : {Ease::Linear, Ease::InSine, Ease::OutSine, Ease::InOutSine, Ease::InQuad, Ease::OutQuad,
                   Ease::InOutQuad, Ease::InBounce, Ease::OutBounce, Ease::OutBack}) {
        EXPECT_EQ(easeAt(e, 0.0f), 0.0f);
        EXPECT_EQ(easeAt(e, 1.0f), 1.0f);
    }
}

TEST_F(TweenTest, RunsForItsDurationOnGameTimeAndLandsExactlyOnTheTarget) {
    auto n = node();
    n->setLocalPosition({1.0f, 0.0f, 0.0f});
    auto handle = tweens().moveLocal(*n, {3.0f, 0.0f, 0.0f}, 1.0f);
    t.step(5);
    EXPECT_NEAR(n->localPosition().x, 2.0f, kEps);
    EXPECT_TRUE(handle.isActive());
    // Ten frames of 0.1 s must count as the full second, so the tween finishes in the tenth frame
    // and not one later.
    t.step(5);
    EXPECT_EQ(n->localPosition(), Vec3(3.0f, 0.0f, 0.0f));
    EXPECT_FALSE(handle.isActive());
    EXPECT_EQ(tweens().activeCount(), 0u);
}

TEST_F(TweenTest, DelayWaitsAndTheStartValueIsReadWhenTheDelayEnds) {
    auto n = node();
    auto handle = tweens().move(*n, {10.0f, 0.0f, 0.0f}, 1.0f).delay(0.5f);
    t.step(3);
    EXPECT_EQ(n->position().x, 0.0f);
    n->setPosition({4.0f, 0.0f, 0.0f});  // moved during the delay: the tween starts from here
    t.step(2);
    EXPECT_NEAR(n->position().x, 4.0f, kEps);
    // Halfway from the late start value: 4 + 0.5 * (10 - 4) = 7. Had the start been read at
    // creation, this would be 5.
    t.step(5);
    EXPECT_NEAR(n->position().x, 7.0f, kEps);
    t.step(5);
    EXPECT_EQ(n->position().x, 10.0f);
    EXPECT_FALSE(handle.isActive());
}

TEST_F(TweenTest, WorldAndLocalNodeTweens) {
    auto parent = node("parent");
    parent->setLocalPosition({0.0f, 5.0f, 0.0f});
    parent->setLocalScale(Vec3(2.0f));
    auto child = t.scene().createNode("child", parent.get());
    tweens().rotate(*parent, euler(90.0f, 0.0f, 0.0f),
                    0.5f);  // first, so the child's world move has the last word
    // move aims in world space. Under a parent at (0, 5, 0) with scale 2, reaching (1, 5, 0) takes
    // a local x of 0.5.
    tweens().move(*child, {1.0f, 5.0f, 0.0f}, 0.5f);
    tweens().scale(*child, Vec3(3.0f), 0.5f);
    tweens().rotateLocal(*child, euler(0.0f, 90.0f, 0.0f), 0.5f);
    t.step(5);
    expectNear(child->position(), {1.0f, 5.0f, 0.0f});
    EXPECT_EQ(child->localScale(), Vec3(3.0f));
    EXPECT_NEAR(angleBetween(child->localRotation(), euler(0.0f, 90.0f, 0.0f)), 0.0f, 0.01f);
    EXPECT_NEAR(angleBetween(parent->rotation(), euler(90.0f, 0.0f, 0.0f)), 0.0f, 0.01f);
}

TEST_F(TweenTest, RotationTakesTheShortestWay) {
    auto n = node();
    n->setRotation(euler(0.0f, 170.0f, 0.0f));
    auto target = euler(0.0f, -170.0f, 0.0f);  // 20 degrees away through 180
    tweens().rotate(*n, target, 1.0f);
    for (int i = 0; i < 10; ++i) {
        t.step();
        // The 20 degrees shrink by 2 a frame, leaving 18 after the first step and 0 after the
        // tenth. Going the long way round, 340 degrees, would widen the gap at first.
        EXPECT_NEAR(angleBetween(n->rotation(), target), 18.0f - 2.0f * static_cast<float>(i), 0.05f);
    }
    EXPECT_NEAR(angleBetween(n->rotation(), target), 0.0f, 0.01f);
}

TEST_F(TweenTest, ColourAndValueTweens) {
    Vec4 colour(1.0f, 1.0f, 1.0f, 1.0f);
    std::vector<float> seen;
    auto& owner = listener();
    tweens().to(
        owner, [&] { return colour; }, [&](Vec4 c) { colour = c; }, Vec4(0.0f, 0.0f, 0.0f, 1.0f), 0.2f);
    // The setter runs once per frame and not at creation: 205 - 60 = 145 after the first step,
    // then exactly 85.
    tweens().value(owner, 205.0f, 85.0f, 0.2f, [&](float v) { seen.push_back(v); });
    t.step(2);
    EXPECT_EQ(colour, Vec4(0.0f, 0.0f, 0.0f, 1.0f));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NEAR(seen[0], 145.0f, 1e-3f);
    EXPECT_EQ(seen[1], 85.0f);
}

TEST_F(TweenTest, FromModeJumpsToTheGivenValueAndReturnsToTheCurrentOne) {
    auto camera = node("camera");
    camera->setPosition({0.0f, 0.0f, -5.0f});
    // from() swaps the ends: the given position becomes the start and the current one the target.
    // The delay added after it does not undo the jump.
    tweens().move(*camera, {0.0f, 40.0f, 0.0f}, 1.0f).from().delay(0.5f);
    expectNear(camera->position(), {0.0f, 40.0f, 0.0f});  // at once, before any frame
    t.step(5);
    expectNear(camera->position(), {0.0f, 40.0f, 0.0f});  // held through the delay
    t.step(10);
    expectNear(camera->position(), {0.0f, 0.0f, -5.0f});

    float opacity = 0.25f;
    // Runs from 1 back to 0.25 in four frames, so it stands at 1 - 0.5 * 0.75 = 0.625 after two.
    floatTween(opacity, 1.0f, 0.4f).from();
    EXPECT_EQ(opacity, 1.0f);
    t.step(2);
    EXPECT_NEAR(opacity, 0.625f, kEps);
    t.step(2);
    EXPECT_EQ(opacity, 0.25f);
}

TEST_F(TweenTest, LoopsRestartOrGoBackAndForth) {
    struct Case {
        // Counts single passes, with -1 for endless. In Yoyo a way there and back is two loops,
        // which is why {2, Yoyo} ends at 0 after 20 frames.
        int loops;
        LoopType type;
        int frames;  // of 0.1 s; the tween runs 0 -> 10 in 1 s, linear
        float expected;
        bool active;
    };
    // Frame 27 of a Restart is 0.7 into the third pass, giving 7. Frame 18 of a Yoyo is 0.8 into
    // the way back, giving 10 - 8 = 2, and frame 22 is 0.2 into the next way out, giving 2 again.
    const Case cases[] = {
        {3, LoopType::Restart, 5, 5.0f, true},   {3, LoopType::Restart, 15, 5.0f, true},
        {3, LoopType::Restart, 27, 7.0f, true},  {3, LoopType::Restart, 30, 10.0f, false},
        {-1, LoopType::Yoyo, 5, 5.0f, true},     {-1, LoopType::Yoyo, 10, 10.0f, true},
        {-1, LoopType::Yoyo, 18, 2.0f, true},    {-1, LoopType::Yoyo, 22, 2.0f, true},
        {-1, LoopType::Yoyo, 100, 0.0f, true},   {2, LoopType::Yoyo, 20, 0.0f, false},
        {-1, LoopType::Restart, 33, 3.0f, true},
    };
    // A fresh engine per case keeps the endless tweens of earlier cases from running on beside the
    // one being checked.
    for (const auto& c : cases) {
        TestEngine engine(0.1);
        float value = 0.0f;
        auto& owner = engine.scene().createNode("owner")->addComponent<Listener>();
        auto handle = engine.scene()
                          .service<Tweens>()
                          .to(
                              owner, [&] { return value; }, [&](float v) { value = v; }, 10.0f, 1.0f)
                          .loops(c.loops, c.type);
        engine.step(c.frames);
        EXPECT_NEAR(value, c.expected, 1e-4f) << c.loops << " loops after " << c.frames << " frames";
        EXPECT_EQ(handle.isActive(), c.active) << c.loops << " loops after " << c.frames << " frames";
    }
}

TEST_F(TweenTest, CallbacksFireStartThenEveryUpdateThenCompleteOnce) {
    auto& l = listener();
    float value = 0.0f;
    floatTween(value, 1.0f, 0.3f)
        .delay(0.2f)
        .onStart(l.record("start"))
        .onUpdate(l.record("update"))
        .onComplete(l.record("complete"));
    t.step(1);
    EXPECT_TRUE(events.empty());
    t.step(10);
    // Four updates for a duration of three frames: the frame in which the delay ends reports the
    // start and an update at progress 0, and 0.1, 0.2 and 0.3 s follow. Six more frames pass after
    // the end and add nothing.
    EXPECT_EQ(events,
              (std::vector<std::string>{"start", "update", "update", "update", "update", "complete"}));
}

TEST_F(TweenTest, CallbacksOfARemovedOwnerAreNeverCalled) {
    auto& early = listener("early");
    auto& late = listener("late");
    auto target = node("target");
    tweens()
        .moveLocal(*target, Vec3(1.0f), 0.5f)
        .onUpdate(early.record("early"))
        .onComplete(late.record("late"));
    t.step(2);
    // Removed at once while something still holds the node: its callbacks must stop all the same.
    auto held = early.node().shared_from_this();
    t.scene().removeNow(early.node());
    t.step(1);
    // This removal waits for the end of the next frame, the fourth. The tween completes in the
    // fifth, when the owner of its completion callback has just gone.
    t.scene().remove(late.node());
    t.step(5);
    EXPECT_EQ(events, (std::vector<std::string>{"early", "early"}));
    EXPECT_EQ(target->localPosition(), Vec3(1.0f));  // the tween itself ran to its end
}

// Covers both ties a tween can have: to the node it moves and to the component that owns a plain
// value. Removing either ends the tween at once, before another step, and without a completion
// callback.
TEST_F(TweenTest, ATweenDiesWithItsNodeWithoutTouchingItOrCompleting) {
    auto& l = listener();
    auto target = node("target");
    auto handle = tweens().moveLocal(*target, Vec3(1.0f), 1.0f).onComplete(l.record("complete"));
    float value = 0.0f;
    auto ownerHandle = floatTween(value, 1.0f, 1.0f);
    t.step(3);
    Vec3 where = target->localPosition();
    t.scene().removeNow(*target);
    t.scene().removeNow(*t.scene().find("floatOwner"));
    EXPECT_FALSE(handle.isActive());
    EXPECT_FALSE(ownerHandle.isActive());
    float seen = value;
    t.step(10);
    EXPECT_EQ(target->localPosition(), where);  // `target` is held here; the tween let go of it
    EXPECT_EQ(value, seen);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(tweens().activeCount(), 0u);
}

TEST_F(TweenTest, KillStopsWhereItIsOrCompletes) {
    auto& l = listener();
    auto a = node("a");
    auto b = node("b");
    auto stop = tweens().moveLocal(*a, Vec3(1.0f), 1.0f).onComplete(l.record("a done"));
    // Loops forever, so "b done" can only come from being killed with completion asked for.
    auto finish =
        tweens().moveLocal(*b, Vec3(1.0f), 1.0f).loops(-1, LoopType::Yoyo).onComplete(l.record("b done"));
    t.step(4);
    stop.kill();
    finish.kill(true);
    EXPECT_NEAR(a->localPosition().x, 0.4f, kEps);
    EXPECT_EQ(b->localPosition(), Vec3(1.0f));  // the end of the loop it was in
    EXPECT_FALSE(stop.isActive());
    EXPECT_FALSE(finish.isActive());
    t.step(3);
    EXPECT_NEAR(a->localPosition().x, 0.4f, kEps);
    EXPECT_EQ(events, (std::vector<std::string>{"b done"}));
    stop.kill(true);  // a killed (or finished) tween is safe to ask and kill again
    // A handle that never had a tween accepts the call as well.
    TweenHandle().kill();
    // Still one event: asking for completion after a plain kill does not fire "a done" late.
    EXPECT_EQ(events.size(), 1u);
}

// The timeline is 1 s long: move and scale together from 0 to 0.5, a pause until 0.8, the callback
// there, and the second move until 1.0. insert places the fade at 0.2 to 0.4 without shifting the
// rest.
TEST_F(TweenTest, SequenceAppendJoinIntervalAndCallbacksKeepTheirTimes) {
    Tweens::setDefaultEase(Ease::InQuad);  // the tweens inside set their own; the sequence stays linear
    auto& l = listener();
    auto button = node("button");
    float fade = 0.0f;
    auto seq = tweens().sequence();
    seq.append(tweens().moveLocal(*button, {1.0f, 0.0f, 0.0f}, 0.5f).ease(Ease::Linear))
        .join(tweens().scale(*button, Vec3(0.01f), 0.5f).ease(Ease::Linear))
        .appendInterval(0.3f)
        .appendCallback(l.record("callback"))
        .append(tweens().moveLocal(*button, {3.0f, 0.0f, 0.0f}, 0.2f).ease(Ease::Linear))
        .insert(0.2f, tweens().value(l, 0.0f, 1.0f, 0.2f, [&](float v) { fade = v; }).ease(Ease::Linear))
        .onComplete(l.record("done"));
    EXPECT_EQ(tweens().activeCount(), 1u);  // the sequence runs the tweens inside it
    t.step(3);
    // At 0.3 s the first move is 0.3 / 0.5 = 0.6 done and the fade 0.1 / 0.2 = 0.5. If the
    // sequence took the InQuad default for itself, it would stand at 0.09 s here.
    EXPECT_NEAR(button->localPosition().x, 0.6f, kEps);
    EXPECT_NEAR(button->localScale().x, 1.0f - 0.6f * 0.99f, kEps);
    EXPECT_NEAR(fade, 0.5f, kEps);
    t.step(2);
    EXPECT_EQ(button->localPosition().x, 1.0f);
    EXPECT_EQ(button->localScale(), Vec3(0.01f));
    t.step(2);
    EXPECT_EQ(button->localPosition().x, 1.0f);  // the pause
    EXPECT_TRUE(events.empty());
    t.step(1);
    EXPECT_EQ(events, (std::vector<std::string>{"callback"}));
    t.step(1);
    EXPECT_NEAR(button->localPosition().x, 2.0f, kEps);  // starts from where the first leg ended
    t.step(1);
    EXPECT_EQ(button->localPosition().x, 3.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"callback", "done"}));
    EXPECT_FALSE(seq.isActive());
}

TEST_F(TweenTest, EndlessSequenceStartsEachLoopFromItsBeginning) {
    float left = 0.0f;
    auto& l = listener();
    // Both halves write the same variable, so only the tween whose turn it is may set it.
    auto set = [&](float v) { left = v; };
    auto seq = tweens().sequence();
    seq.append(tweens().value(l, 205.0f, 85.0f, 0.75f, set).ease(Ease::Linear))
        .append(tweens().value(l, 85.0f, 205.0f, 0.75f, set).ease(Ease::Linear))
        .appendCallback(l.record("lap"))
        .loops(-1);
    std::vector<float> samples;
    // 33 frames are two laps of 1.5 s and 0.3 s of a third. Sampling stops at frame 30, and the
    // last three frames show that no further "lap" is reported.
    for (int frame = 1; frame <= 33; ++frame) {
        t.step();
        if (frame % 5 == 0)
            samples.push_back(left);
    }
    // 0.5 s: 125; 1.0 s: 125 on the way back; 1.5 s: the lap ends at 205; 2.0 s: 125 again; ...
    const std::vector<float> expected = {125.0f, 125.0f, 205.0f, 125.0f, 125.0f, 205.0f};
    ASSERT_EQ(samples.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(samples[i], expected[i], 1e-3f) << i;
    EXPECT_EQ(events, (std::vector<std::string>{"lap", "lap"}));
    EXPECT_TRUE(seq.isActive());
    seq.kill();
    EXPECT_FALSE(seq.isActive());
}

TEST_F(TweenTest, SequenceDiesWhenANodeInsideItIsRemoved) {
    auto& l = listener();
    auto stick = node("stick");
    auto seq = tweens().sequence();
    seq.append(tweens().moveLocal(*stick, Vec3(1.0f), 0.5f))
        .appendInterval(0.3f)
        .onComplete(l.record("done"));
    t.step(2);
    // Removed at 0.2 s. The remaining frames reach 1.2 s, past the 0.8 s at which the sequence
    // would have completed, so an empty event list means that it really died.
    t.scene().removeNow(*stick);
    t.step(10);
    EXPECT_FALSE(seq.isActive());
    EXPECT_TRUE(events.empty());
}

TEST_F(TweenTest, ATweenJoinsOneSequenceOnlyAndBeforeItStarts) {
    auto n = node();
    auto first = tweens().sequence();
    auto second = tweens().sequence();
    auto move = tweens().moveLocal(*n, Vec3(1.0f), 0.5f);
    first.append(move);
    second.append(move);  // refused: it already belongs to `first`
    auto late = tweens().moveLocal(*n, Vec3(2.0f), 0.5f);
    t.step(1);
    first.append(late);  // refused: `first` has started
    // Each refusal logs its own reason once. By the second one late has run for a frame too, but
    // the message given is the one about the started sequence.
    EXPECT_EQ(Log::count("A tween can join a sequence only once and before it starts"), 1);
    EXPECT_EQ(Log::count("A tween sequence that has started or sits in another sequence takes no more items"),
              1);
    // Together with the first step this makes 0.5 s, the length of the one tween that first
    // accepted.
    t.step(4);
    EXPECT_FALSE(first.isActive());
    EXPECT_FALSE(second.isActive());  // empty: completed at its first step
}

TEST_F(TweenTest, ShakeStaysWithinItsStrengthAndEndsOnTheStartRotation) {
    TestEngine fine(0.01);
    auto n = fine.scene().createNode("camera");
    Quat start = euler(10.0f, 20.0f, 30.0f);
    n->setLocalRotation(start);
    fine.scene().service<Tweens>().shakeRotation(*n, 0.5f, 10.0f, 10, 90.0f, true);
    float largest = 0.0f;
    // 49 frames of 0.01 s stay just short of the 0.5 s duration, and the 50th is stepped apart
    // because it must restore the rotation exactly.
    for (int i = 0; i < 49; ++i) {
        fine.step();
        float angle = angleBetween(start, n->localRotation());
        EXPECT_LE(angle, 10.0f + 0.01f);
        largest = std::max(largest, angle);
    }
    // Without a lower bound a shake that never moved the node would pass.
    EXPECT_GT(largest, 3.0f);
    fine.step();
    EXPECT_EQ(n->localRotation(), start);

    // A strength on one axis only turns about that axis.
    fine.scene().service<Tweens>().shakeRotation(*n, 0.1f, Vec3(0.0f, 0.0f, 5.0f), 10, 90.0f, false);
    for (int i = 0; i < 9; ++i) {
        fine.step();
        // The turn relative to the start, seen in the node's own frame. With x and y of the
        // quaternion at zero, only a turn about z is left.
        Quat turn = glm::inverse(start) * n->localRotation();
        EXPECT_NEAR(turn.x, 0.0f, 1e-5f);
        EXPECT_NEAR(turn.y, 0.0f, 1e-5f);
        EXPECT_LE(angleBetween(start, n->localRotation()), 5.0f + 0.01f);
    }
    fine.step();
    EXPECT_EQ(n->localRotation(), start);
}

// The shake must add to whatever rotation the other tween has reached, not swing around the one it
// found when it began.
TEST_F(TweenTest, ShakeRidesOnATurnThatRunsUnderneathIt) {
    auto camera = node("camera");
    Quat target = euler(0.0f, 90.0f, 0.0f);
    tweens().rotateLocal(*camera, target, 1.0f);
    t.step(3);
    tweens().shakeRotation(*camera, 0.3f, 5.0f, 10, 90.0f, false);
    for (int frame = 4; frame <= 6; ++frame) {
        t.step();
        // The turn alone advances 9 degrees a frame and stands at 54 in frame 6. A shake fixed on
        // its starting rotation of 27 degrees would break the 5 degree limit there.
        Quat turn = slerpShortest(kIdentity, target, 0.1f * static_cast<float>(frame));
        EXPECT_LE(angleBetween(turn, camera->localRotation()), 5.0f + 0.01f) << frame;
    }
    t.step();  // the shake is over: nothing of it is left on the turn
    EXPECT_NEAR(angleBetween(slerpShortest(kIdentity, target, 0.7f), camera->localRotation()), 0.0f, 0.01f);
    t.step(3);
    EXPECT_NEAR(angleBetween(target, camera->localRotation()), 0.0f, 0.01f);
}

// On the way back the whole timeline is mirrored, not each tween by itself: the second tween is
// undone first, then the first.
TEST_F(TweenTest, YoyoSequencePlaysItsTimelineBackwards) {
    float x = 0.0f;
    auto& l = listener();
    auto set = [&](float v) { x = v; };
    auto seq = tweens().sequence();
    seq.append(tweens().value(l, 0.0f, 1.0f, 0.5f, set))
        .append(tweens().value(l, 1.0f, 3.0f, 0.5f, set))
        .loops(2, LoopType::Yoyo)
        .onComplete(l.record("done"));
    // Frame numbers count from the start. Frames 7 and 13 both stand at 0.7 s of the timeline, 0.2
    // s into the second tween: 1 + 0.4 * 2 = 1.8. Frames 3 and 17 share 0.3 s and 0.6.
    const std::pair<int, float> samples[] = {{3, 0.6f},  {7, 1.8f},  {10, 3.0f},
                                             {13, 1.8f}, {17, 0.6f}, {20, 0.0f}};
    int frame = 0;
    for (const auto& [until, expected] : samples) {
        // Steps only the difference, since the engine keeps its time between samples.
        t.step(until - frame);
        frame = until;
        EXPECT_NEAR(x, expected, 1e-4f) << "frame " << frame;
    }
    EXPECT_EQ(events, (std::vector<std::string>{"done"}));
}

TEST_F(TweenTest, DefaultEaseAppliesToTweensCreatedAfterItIsSetAndSurvivesAReload) {
    float a = 0.0f;
    float b = 0.0f;
    Tweens::setDefaultEase(Ease::InQuad);
    floatTween(a, 1.0f, 1.0f);
    Tweens::setDefaultEase(Ease::OutSine);
    floatTween(b, 1.0f, 1.0f);
    t.step(5);
    // The ease is fixed when a tween is created: halfway, a still gives 0.5 * 0.5 = 0.25 although
    // the default changed before the first frame. Reading the default at each step would give
    // about 0.707 for both.
    EXPECT_NEAR(a, 0.25f, kEps);
    EXPECT_NEAR(b, std::sin(kPi / 4.0f), kEps);

    auto n = node();
    auto old = tweens().moveLocal(*n, Vec3(1.0f), 1.0f);
    t.engine().resetScene("Reloaded");  // drops every tween of the old scene
    EXPECT_FALSE(old.isActive());
    EXPECT_EQ(Tweens::defaultEase(), Ease::OutSine);
    Tweens::setCapacity(500, 250);
    float c = 0.0f;
    // Runs in the reloaded scene, and its OutSine value shows that neither the reload nor
    // setCapacity put the default back.
    floatTween(c, 1.0f, 1.0f);
    t.step(5);
    EXPECT_NEAR(c, std::sin(kPi / 4.0f), kEps);
}

}  // namespace
}  // namespace eng
