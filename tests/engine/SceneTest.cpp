/*
 * Steps a test engine frame by frame and checks the order in which the scene creates, starts,
 * updates and removes components, then how nodes are cloned, reparented and switched off, and how
 * an escaping exception is worded. Many tests add nodes through probeNode(), whose Probe
 * components append "label:event" strings to one Recorder, and compare that list with the expected
 * one after t.step(). Stepper, Inert, PoseProbe and Faulty take Probe's place where a test needs a
 * start in steps, no start, a pose or a thrown exception. Probes hold the Recorder by raw pointer,
 * so it is declared ahead of the TestEngine.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "TestEngine.h"
#include "engine/scene/Callback.h"
#include "engine/scene/ComponentFault.h"
#include "engine/scene/JsonFields.h"

namespace eng {
namespace {

// One list is shared by the probes of a test, so the order between components can be checked as
// well as the order within one.
struct Recorder {
    std::vector<std::string> events;
};

// Logs each lifecycle call it receives. The label is read at the moment of logging, so it has to
// be set before the first call whose event is compared.
class Probe : public ComponentOf<Probe> {
  public:
    static constexpr const char* kTypeName = "Probe";
    // Not owned. Null is allowed and makes the probe silent, which the clone test relies on.
    Recorder* recorder = nullptr;
    std::string label;
    NodeRef target;
    Ref<Probe> partner;
    int value = 0;
    // Lets a test change the scene in the middle of a frame's updates; left empty, update() only
    // logs.
    std::function<void()> onUpdate;

    // The clone test reads target, partner and value back from a copy. recorder and onUpdate are
    // not among the described fields.
    void describe(Fields& f) override {
        f.field("label", label);
        f.field("target", target);
        f.field("partner", partner);
        f.field("value", value);
    }
    void created() override { log("created"); }
    void start() override { log("start"); }
    void update() override {
        // Logged ahead of the hook, so whatever the hook causes comes after it in the list: a hook
        // that removes c gives "a:update", then "c:removed".
        log("update");
        if (onUpdate)
            onUpdate();
    }
    void removed() override { log("removed"); }
    void ping() { log("ping"); }

  private:
    void log(const std::string& what) {
        if (recorder)
            recorder->events.push_back(label + ":" + what);
    }
};

// Builds the node outside the scene and adds it last. The scene shares ownership, so a caller may
// ignore the returned pointer.
std::shared_ptr<Node> probeNode(Scene& scene, Recorder& recorder, const std::string& label,
                                Node* parent = nullptr) {
    auto node = std::make_shared<Node>(label);
    auto& probe = node->addComponent<Probe>();
    // Recorder and label must be in place before add(), which calls created() at once on an active
    // node. Set afterwards, the "created" event would be lost, as log() drops events while
    // recorder is null.
    probe.recorder = &recorder;
    probe.label = label;
    scene.add(node, parent);
    return node;
}

TEST(Scene, LifecycleRunsCreatedStartUpdateInOrder) {
    Recorder r;  // outlives the engine, whose teardown still reports removals
    TestEngine t;
    probeNode(t.scene(), r, "a");
    probeNode(t.scene(), r, "b");
    // No frame has run yet: created() comes from adding the node, while start() and update() wait
    // for a step.
    EXPECT_EQ(r.events, (std::vector<std::string>{"a:created", "b:created"}));
    t.step();
    // Starts and updates are separate passes over the components, so b has started before a gets
    // its first update.
    EXPECT_EQ(r.events, (std::vector<std::string>{"a:created", "b:created", "a:start", "b:start", "a:update",
                                                  "b:update"}));
}

// A frame in parts (the first frame's logic ahead of its uploads) is the frame in one: the clock's tick
// and the starts in the first, the updates in the second, and the next frame as always.
TEST(Scene, AFrameInPartsStartsInTheFirstAndUpdatesInTheSecond) {
    Recorder r;
    TestEngine t;
    probeNode(t.scene(), r, "a");
    t.engine().beginStep();
    EXPECT_EQ(r.events, (std::vector<std::string>{"a:created", "a:start"}));
    // The clock moves in beginStep(), so a start() already sees the time of its own frame.
    EXPECT_DOUBLE_EQ(t.engine().clock().time(), 1.0 / 60.0);
    t.engine().updateStep();
    EXPECT_EQ(r.events, (std::vector<std::string>{"a:created", "a:start", "a:update"}));
    t.engine().finishStep();
    // A whole step after the split one adds a single update and a single tick, with no second
    // start; anything left over from the parts would show here.
    t.step();
    EXPECT_EQ(r.events, (std::vector<std::string>{"a:created", "a:start", "a:update", "a:update"}));
    EXPECT_DOUBLE_EQ(t.engine().clock().time(), 2.0 / 60.0);
}

// A start that goes on in `steps` steps; `onStep` runs in each (with the step's number from 1).
class Stepper : public ComponentOf<Stepper> {
  public:
    static constexpr const char* kTypeName = "Stepper";
    // Has to be set before the first frame, because the hooks use it without a null check.
    Recorder* recorder = nullptr;
    // Must be at least 1: done_ is already 1 at the first comparison in start(), so with 0 the
    // steps would never report that they are finished.
    int steps = 3;
    std::function<void(int)> onStep;

    void start() override {
        recorder->events.push_back("s:start");
        // The function is called once per step and returns true when the start is complete. With
        // steps at 3 it returns false, false, true.
        continueStartInSteps([this] {
            ++done_;
            recorder->events.push_back("s:step" + std::to_string(done_));
            if (onStep)
                onStep(done_);
            return done_ == steps;
        });
    }
    void update() override { recorder->events.push_back("s:update"); }

  private:
    int done_ = 0;
};

// The node is owned by the scene once this returns, so the reference is good only as long as the
// scene keeps the node.
Stepper& stepperNode(Scene& scene, Recorder& recorder) {
    auto node = std::make_shared<Node>("s");
    auto& stepper = node->addComponent<Stepper>();
    stepper.recorder = &recorder;
    scene.add(node);
    return stepper;
}

// The steps of a start run before the next start, what they create starts after the components queued
// before it, and the updates wait for the last step. Run in the smallest pieces a host can ask for, the
// frame is the same as step() makes, with one tick of the clock.
TEST(Scene, AStartInStepsFinishesBeforeTheNextStartInOneFrameOrInPieces) {
    using Events = std::vector<std::string>;
    // c is created in the second step of s, when a is already queued, so it starts after a but
    // still gets its update in the same frame.
    const Events expected{"s:start", "s:step1",  "s:step2",  "s:step3", "a:start",
                          "c:start", "s:update", "a:update", "c:update"};
    // step() at once; stepFor() in the smallest pieces; stepFor() with time to spare, in one call.
    const struct {
        // A negative budget selects step(); otherwise it is the argument of stepFor().
        double budget;
        int pieces;
    } ways[] = {{-1.0, 1}, {0.0, 6}, {10.0, 1}};
    for (const auto& way : ways) {
        Recorder r;
        TestEngine t;
        Stepper& stepper = stepperNode(t.scene(), r);
        // Adds a node while the start phase is still running, to show where a late arrival is
        // queued.
        stepper.onStep = [&](int step) {
            if (step == 2)
                probeNode(t.scene(), r, "c");
        };
        probeNode(t.scene(), r, "a");
        // Drops "a:created", which was logged while the scene was being set up.
        r.events.clear();
        // Counts the calls to stepFor(), including the last one, which returns true and so never
        // enters the loop body.
        int pieces = 1;
        if (way.budget >= 0.0) {
            while (!t.engine().stepFor(way.budget)) {
                ++pieces;
                EXPECT_TRUE(t.engine().frameBegun());
                // As long as stepFor() returns false no update may have run, because components of
                // one frame must not update while others are still starting.
                EXPECT_EQ(std::count(r.events.begin(), r.events.end(), "s:update"), 0) << pieces;
            }
        } else {
            t.step();
        }
        // c is created between the second and third step of s. That event is taken out so that the
        // list holds only starts, steps and updates.
        std::erase(r.events, "c:created");
        EXPECT_EQ(r.events, expected) << "budget " << way.budget;
        EXPECT_FALSE(t.engine().frameBegun());
        EXPECT_DOUBLE_EQ(t.engine().clock().time(), 1.0 / 60.0);
        EXPECT_EQ(pieces, way.pieces) << "budget " << way.budget;
    }
}

// A start's steps end, unrun, with its node; the phase goes on with the next start. Only a start may
// go on in steps.
TEST(Scene, AStartsStepsEndWithItsNodeAndOnlyAStartHasSteps) {
    Recorder r;
    TestEngine t;
    Stepper& stepper = stepperNode(t.scene(), r);
    // Five steps leave three undone when the node goes in the second, so it is the removal that
    // ends them and not the count.
    stepper.steps = 5;
    stepper.onStep = [&](int step) {
        if (step == 2)
            t.scene().removeNow(stepper.node());
    };
    probeNode(t.scene(), r, "a");
    r.events.clear();
    t.step();
    // Nothing of s follows its second step, not even an update, while a still starts and updates
    // in the same frame.
    EXPECT_EQ(r.events, (std::vector<std::string>{"s:start", "s:step1", "s:step2", "a:start", "a:update"}));

    Probe& started = *t.scene().find("a")->getComponent<Probe>();
    // a finished its start in the step above, so a request for steps now comes from outside a
    // start and is refused with an exception.
    EXPECT_THROW(started.continueStartInSteps([] { return true; }), std::logic_error);
}

TEST(Scene, InactiveNodeCreatesItsComponentsOnFirstActivation) {
    Recorder r;  // outlives the engine, whose teardown still reports removals
    TestEngine t;
    auto node = std::make_shared<Node>("n");
    // Has to precede add(), or created() would run while adding. That is why probeNode() is not
    // used here.
    node->setActive(false);
    node->addComponent<Probe>().recorder = &r;
    node->getComponent<Probe>()->label = "n";
    t.scene().add(node);
    t.step();
    EXPECT_TRUE(r.events.empty());
    node->setActive(true);
    // Activation itself calls created(), without waiting for the next frame.
    EXPECT_EQ(r.events, (std::vector<std::string>{"n:created"}));
    t.step();
    EXPECT_EQ(r.events.back(), "n:update");
}

// The node must carry a Probe; the pointer is dereferenced unchecked.
Probe& probeOf(const std::shared_ptr<Node>& node) {
    return *node->getComponent<Probe>();
}

// Events logged between frames, such as a "created" from a node just added, are cleared first, so
// the result holds only what this one step caused.
std::vector<std::string> eventsOfOneFrame(TestEngine& t, Recorder& r) {
    r.events.clear();
    t.step();
    return r.events;
}

TEST(Scene, UpdatesKeepTheStartOrderWhateverLeavesAndComesBack) {
    Recorder r;
    TestEngine t;
    auto a = probeNode(t.scene(), r, "a");
    auto b = probeNode(t.scene(), r, "b");
    auto c = probeNode(t.scene(), r, "c");
    // An inactive parent: a node moved below it stops updating although its own active flag stays
    // set.
    auto shelf = t.scene().createNode("shelf");
    shelf->setActive(false);
    t.step();
    using Events = std::vector<std::string>;

    probeOf(a).setUpdating(false);
    b->setActive(false);
    EXPECT_EQ(eventsOfOneFrame(t, r), (Events{"c:update"}));
    EXPECT_EQ(t.scene().updatingCount(), 1u);

    // b comes back before a, yet a updates first: the place in the order dates from the start, not
    // from the return.
    b->setActive(true);
    probeOf(a).setUpdating(true);
    probeOf(c).setEnabled(false);
    EXPECT_EQ(eventsOfOneFrame(t, r), (Events{"a:update", "b:update"}));

    probeOf(c).setEnabled(true);
    a->setParent(shelf.get());
    EXPECT_EQ(eventsOfOneFrame(t, r), (Events{"b:update", "c:update"}));

    shelf->setActive(true);
    EXPECT_EQ(eventsOfOneFrame(t, r), (Events{"a:update", "b:update", "c:update"}));

    // One that an earlier update deactivates or removes is not reached in that frame.
    probeOf(a).onUpdate = [&] {
        // a is first in the order, so b and c are both still waiting for their update in this
        // frame when they drop out.
        b->setActive(false);
        t.scene().removeNow(*c);
    };
    EXPECT_EQ(eventsOfOneFrame(t, r), (Events{"a:update", "c:removed"}));
    EXPECT_EQ(t.scene().updatingCount(), 1u);
}

TEST(Scene, AComponentWaitingToStartStartsInCreationOrderOnceActiveAndEnabled) {
    Recorder r;
    TestEngine t;
    auto late = std::make_shared<Node>("late");
    late->addComponent<Probe>().setEnabled(false);
    probeOf(late).recorder = &r;
    probeOf(late).label = "late";
    t.scene().add(late);
    auto hidden = probeNode(t.scene(), r, "hidden");
    hidden->setActive(false);  // after being created, before its first frame
    auto early = probeNode(t.scene(), r, "early");
    // Several frames, to show that the two are really held back and not merely one frame late.
    t.step(3);
    EXPECT_TRUE(std::find(r.events.begin(), r.events.end(), "late:start") == r.events.end());
    EXPECT_TRUE(std::find(r.events.begin(), r.events.end(), "hidden:start") == r.events.end());

    auto young = probeNode(t.scene(), r, "young");
    hidden->setActive(true);
    probeOf(late).setEnabled(true);
    using Events = std::vector<std::string>;
    // The three start in the order they were created, though hidden was released before late.
    // early started frames ago, so its update goes ahead of theirs.
    EXPECT_EQ(eventsOfOneFrame(t, r), (Events{"late:start", "hidden:start", "young:start", "early:update",
                                              "late:update", "hidden:update", "young:update"}));
}

// Like a renderer or a physics shape: work when created and removed, none in the frames between.
class Inert : public ComponentOf<Inert> {
  public:
    static constexpr const char* kTypeName = "Inert";
    int createdCalls = 0;
    void created() override { ++createdCalls; }
};

TEST(Scene, AComponentWithNothingToStartCountsAsStartedOnceCreatedActiveAndEnabled) {
    Recorder r;
    TestEngine t;
    auto node = t.scene().createNode("n");
    // The node is in the scene already, so adding the component creates it at once, which the
    // count of 1 before any step confirms.
    Inert& inert = node->addComponent<Inert>();
    auto shelved = std::make_shared<Node>("shelved");
    Inert& waiting = shelved->addComponent<Inert>();
    waiting.setEnabled(false);
    t.scene().add(shelved);
    auto probe = probeNode(t.scene(), r, "p");
    EXPECT_EQ(inert.createdCalls, 1);
    EXPECT_TRUE(inert.hasStarted());
    EXPECT_FALSE(probeOf(probe).hasStarted());  // it has a start() to run in the next frame
    EXPECT_FALSE(waiting.hasStarted());
    t.step();
    EXPECT_TRUE(probeOf(probe).hasStarted());
    EXPECT_FALSE(waiting.hasStarted());
    // Enabling lets it count as started by the end of the next step, but must not create it a
    // second time.
    waiting.setEnabled(true);
    t.step();
    EXPECT_TRUE(waiting.hasStarted());
    EXPECT_EQ(waiting.createdCalls, 1);
}

TEST(Scene, RemovalAtEndOfFrameAfterDelayAndAtOnce) {
    Recorder r;  // outlives the engine, whose teardown still reports removals
    // Frames of 0.1 s make the 0.25 s delay run out between the second and third step after the
    // request.
    TestEngine t(0.1);
    auto a = probeNode(t.scene(), r, "a");
    auto b = probeNode(t.scene(), r, "b");
    auto c = probeNode(t.scene(), r, "c");
    t.step();
    // Weak pointers show when the nodes are really freed. The test's own handles are given up
    // below, since they would keep the nodes alive.
    std::weak_ptr<Node> wa = a, wb = b, wc = c;
    t.scene().remove(*a);
    t.scene().remove(*b, 0.25f);
    t.scene().removeNow(*c);
    a.reset(), b.reset(), c.reset();
    EXPECT_FALSE(wa.expired());
    // removeNow() marks the node at once, but the object lives on until the end of the next frame,
    // so lock() still yields it here.
    EXPECT_TRUE(wc.lock()->isRemoved());
    t.step();
    EXPECT_TRUE(wa.expired());
    EXPECT_TRUE(wc.expired());
    EXPECT_FALSE(wb.expired());
    t.step();
    EXPECT_FALSE(wb.expired());
    t.step();
    EXPECT_TRUE(wb.expired());
}

TEST(Scene, CallbacksOfRemovedOwnerAreNeverCalled) {
    Recorder r;  // outlives the engine, whose teardown still reports removals
    TestEngine t;
    auto node = probeNode(t.scene(), r, "a");
    auto callback = Callback<>::bind(node->getComponent<Probe>(), &Probe::ping);
    // The result tells whether the owner was reached: true now, false once the node is gone.
    EXPECT_TRUE(callback());
    t.scene().removeNow(*node);
    node.reset();
    t.step();
    EXPECT_FALSE(callback());
    EXPECT_EQ(std::count(r.events.begin(), r.events.end(), "a:ping"), 1);
}

TEST(Scene, CallbackEqualityIsOwnerAndOperation) {
    Recorder r;  // outlives the engine, whose teardown still reports removals
    TestEngine t;
    auto a = probeNode(t.scene(), r, "a");
    auto b = probeNode(t.scene(), r, "b");
    auto* pa = a->getComponent<Probe>();
    EXPECT_EQ(Callback<>::bind(pa, &Probe::ping), Callback<>::bind(pa, &Probe::ping));
    EXPECT_FALSE(Callback<>::bind(pa, &Probe::ping) ==
                 Callback<>::bind(b->getComponent<Probe>(), &Probe::ping));
    // A plain function has no owner and member to compare, so two made from separate lambdas
    // differ even with the same body.
    auto f = Callback<>::function([] {});
    EXPECT_EQ(f, f);
    EXPECT_FALSE(f == Callback<>::function([] {}));
}

TEST(Scene, CloneRemapsReferencesInsideTheClone) {
    TestEngine t;
    auto outside = t.scene().createNode("outside");
    auto prototype = std::make_shared<Node>("proto");
    auto child = prototype->createChild("child");
    auto& root = prototype->addComponent<Probe>();
    auto& inner = child->addComponent<Probe>();
    // Four kinds of reference are set up: to a node and a component inside the prototype, to a
    // node outside it, and to a node that is freed before cloning. Only the first two must be
    // redirected to the copy.
    root.target = child;
    root.partner = child->getShared<Probe>();
    inner.target = outside;
    inner.value = 7;
    auto gone = std::make_shared<Node>("gone");
    gone->addComponent<Probe>();
    inner.partner = gone->getShared<Probe>();
    auto& leaf = child->createChild("leaf")->addComponent<Probe>();
    leaf.target = gone;
    // Drops the last owner. The references in inner and leaf do not keep the node alive, so both
    // are empty when the clone is made.
    gone.reset();

    auto copy = t.scene().instantiate(*prototype);
    auto* copyRoot = copy->getComponent<Probe>();
    auto* copyInner = copy->childByName("child")->getComponent<Probe>();
    EXPECT_EQ(copyRoot->target.get(), copy->childByName("child"));
    EXPECT_EQ(copyRoot->partner.get(), copyInner);
    EXPECT_EQ(copyInner->target.get(), outside.get());
    EXPECT_EQ(copyInner->value, 7);
    EXPECT_EQ(copyInner->partner.get(), nullptr) << "a reference to what has gone stays empty";
    EXPECT_EQ(copy->find("child/leaf")->getComponent<Probe>()->target.get(), nullptr);
    EXPECT_EQ(root.target.get(), child.get()) << "the prototype keeps its own references";
}

// Notes where its node stands when it is created, as a physics shape or a renderer does.
class PoseProbe : public ComponentOf<PoseProbe> {
  public:
    static constexpr const char* kTypeName = "PoseProbe";
    // A list rather than one value, so that a second creation would show up as a second entry.
    std::vector<Vec3> positionsAtCreation;
    Vec3 scaleAtCreation{0.0f};

    void created() override {
        positionsAtCreation.push_back(node().position());
        scaleAtCreation = node().lossyScale();
    }
};

TEST(Scene, APosedCloneIsCreatedWhereItStaysWithItsTemplatesScale) {
    TestEngine t;
    auto parent = t.scene().createNode("parent");
    // Uneven and mirrored, so a clone that took on the parent's scale would miss 0.5 clearly.
    parent->setLocalScale(Vec3(2.0f, 4.0f, -1.0f));
    parent->setPose(Vec3(5.0f, 0.0f, 0.0f), euler(0.0f, 90.0f, 0.0f));
    auto stick = std::make_shared<Node>("stick");
    stick->setLocalScale(Vec3(0.5f));
    stick->addComponent<PoseProbe>();
    TemplateRef source("stick", stick);
    const Vec3 at(1.0f, 2.0f, 3.0f);
    const Quat turned = euler(30.0f, 0.0f, 0.0f);

    auto now = t.scene().instantiate(source, at, turned, parent.get());
    const auto& probe = *now->getComponent<PoseProbe>();
    ASSERT_EQ(probe.positionsAtCreation.size(), 1u);
    EXPECT_LT(glm::distance(probe.positionsAtCreation[0], at), 1e-5f);
    EXPECT_LT(glm::distance(probe.scaleAtCreation, Vec3(0.5f)), 1e-5f);
    // A quaternion and its negative are the same rotation, so only the size of the dot product
    // counts.
    EXPECT_GT(std::abs(glm::dot(now->rotation(), turned)), 1.0f - 1e-5f);
    EXPECT_EQ(now->parent(), parent.get());

    auto later = t.scene().instantiate(source, at, turned, parent.get(), Creation::Later);
    auto& waiting = *later->getComponent<PoseProbe>();
    EXPECT_TRUE(waiting.positionsAtCreation.empty()) << "created only when its maker says so";
    // Moved before its components are created; the position they record must be this one and not
    // the one given to instantiate().
    later->setPosition(Vec3(-1.0f));
    t.scene().createComponents(*later);
    ASSERT_EQ(waiting.positionsAtCreation.size(), 1u);
    EXPECT_LT(glm::distance(waiting.positionsAtCreation[0], Vec3(-1.0f)), 1e-5f);
}

// Throws in the one phase it is told to; a routine of its own when the phase is a routine's.
class Faulty : public ComponentOf<Faulty> {
  public:
    static constexpr const char* kTypeName = "Faulty";
    std::string phase;
    bool contentFault = false;

    void created() override { failIf("created"); }
    // The two routine phases do not throw here. They queue a routine that throws later, so the
    // exception escapes from the routine and not from start().
    void start() override {
        failIf("start");
        if (phase == "routine")
            startRoutine(Routine::nextFrame([this] { fail(); }));
        if (phase == "end of frame")
            startRoutine(Routine::endOfFrame([this] { fail(); }));
    }
    void update() override { failIf("update"); }

  private:
    void failIf(const std::string& now) {
        if (phase == now)
            fail();
    }
    void fail() {
        if (contentFault)
            throw ContentError("faulty.json: broken");
        throw std::logic_error("no drill template");
    }
};

// Rethrowing is the way to learn the type behind a std::exception_ptr. It shows that the fault
// still carries the exception the component threw.
bool causedByLogicError(const ComponentFault& fault) {
    try {
        std::rethrow_exception(fault.cause());
    } catch (const std::logic_error&) {
        return true;
    } catch (...) {
        return false;
    }
}

// add() is inside the try block because a throw in created() escapes from there and not from a
// step. Three steps are enough for the start, the update and a routine queued for the next frame.
std::string faultOf(TestEngine& t, std::shared_ptr<Node> node) {
    try {
        t.scene().add(node, t.scene().find("Level"));
        t.step(3);
    } catch (const ComponentFault& fault) {
        EXPECT_TRUE(causedByLogicError(fault));
        return fault.what();
    }
    return "no fault";
}

TEST(Scene, AnExceptionEscapingAComponentNamesItsTypeItsNodeAndThePhase) {
    struct Case {
        std::string phase;
        std::string doing;
    };
    const Case cases[] = {{"created", "while being created"},
                          {"start", "in start"},
                          {"update", "in update"},
                          {"routine", "in a deferred routine"},
                          {"end of frame", "in an end-of-frame routine"}};
    for (const Case& c : cases) {
        TestEngine t;
        t.scene().createNode("Level");
        auto node = std::make_shared<Node>("Drill");
        node->addComponent<Faulty>().phase = c.phase;
        // For the phase "start" the whole text is: Faulty on "Level/Drill" failed in start: no
        // drill template.
        EXPECT_EQ(faultOf(t, node), "Faulty on \"Level/Drill\" failed " + c.doing + ": no drill template")
            << c.phase;
    }
}

TEST(Scene, AContentErrorPassesTheFrameEdgeAsItIs) {
    TestEngine t;
    auto node = std::make_shared<Node>("Drill");
    auto& faulty = node->addComponent<Faulty>();
    faulty.phase = "update";
    faulty.contentFault = true;
    t.scene().add(node);
    EXPECT_THROW(t.step(), ContentError);
}

TEST(Node, ReparentKeepsWorldPose) {
    TestEngine t;
    auto a = t.scene().createNode("a");
    a->setLocalPosition({1, 2, 3});
    a->setLocalRotation(euler(0, 90, 0));
    auto b = t.scene().createNode("b");
    b->setPosition({5, 0, 0});
    // The local pose is recalculated against a, so b keeps its place in the world while its path
    // becomes "a/b".
    b->setParent(a.get());
    EXPECT_NEAR(glm::distance(b->position(), Vec3(5, 0, 0)), 0.0f, 1e-5f);
    EXPECT_EQ(t.scene().find("a/b"), b.get());
    EXPECT_EQ(b->path(), "a/b");
    b->setParent(nullptr);
    EXPECT_EQ(t.scene().find("b"), b.get());
    EXPECT_NEAR(glm::distance(b->position(), Vec3(5, 0, 0)), 0.0f, 1e-5f);
}

// A node that is somewhere already moves rather than being listed twice, and no node becomes its own
// ancestor.
TEST(Node, AppendingANodeThatHasAPlaceMovesItAndNeverMakesACycle) {
    TestEngine t;
    auto a = t.scene().createNode("a");
    auto b = t.scene().createNode("b", a.get());
    auto c = t.scene().createNode("c");
    c->appendChild(b);
    EXPECT_EQ(a->childCount(), 0u);
    EXPECT_EQ(c->childCount(), 1u);
    EXPECT_EQ(b->parent(), c.get());
    b->appendChild(c);  // c holds b
    // The call that would close a circle changes nothing: b stays childless and c stays at the
    // top.
    EXPECT_EQ(b->childCount(), 0u);
    EXPECT_EQ(c->parent(), nullptr);

    auto loose = std::make_shared<Node>("loose");
    auto leaf = std::make_shared<Node>("leaf");
    leaf->setActive(false);
    loose->appendChild(leaf);
    EXPECT_EQ(leaf->parent(), loose.get());
    EXPECT_FALSE(leaf->activeInHierarchy());
}

TEST(Node, WorldPoseFollowsParentAndActiveInHierarchy) {
    TestEngine t;
    auto a = t.scene().createNode("a");
    auto b = t.scene().createNode("b", a.get());
    b->setLocalPosition({0, 0, 1});
    a->setLocalRotation(euler(0, 90, 0));
    // A quarter turn about y carries the local offset (0, 0, 1) to (1, 0, 0); the parent's scale
    // of 2 then stretches it to (2, 0, 0).
    EXPECT_NEAR(glm::distance(b->position(), Vec3(1, 0, 0)), 0.0f, 1e-5f);
    a->setLocalScale(Vec3(2.0f));
    EXPECT_NEAR(glm::distance(b->position(), Vec3(2, 0, 0)), 0.0f, 1e-5f);
    a->setActive(false);
    EXPECT_TRUE(b->activeSelf());
    EXPECT_FALSE(b->activeInHierarchy());
    auto c = std::make_shared<Node>("c");
    c->createChild("d");
    // c arrives with a child below an inactive branch, so the state must reach d as well, two
    // levels under b.
    c->setParent(b.get(), false);
    EXPECT_FALSE(c->child(0)->activeInHierarchy());
    a->setActive(true);
    EXPECT_TRUE(c->child(0)->activeInHierarchy());
    c->setParent(nullptr);
    a->setActive(false);
    // c was detached before a went inactive, so a no longer has a say over d.
    EXPECT_TRUE(c->child(0)->activeInHierarchy());
    EXPECT_EQ(a->child(0), b.get());
    EXPECT_EQ(a->childByName("b"), b.get());
}

}  // namespace
}  // namespace eng
