/*
 * Checks when delayed work runs, using engines stepped by hand in frames of 0.1 s so that times
 * and frame numbers can be worked out exactly. Routines are started through a component, which
 * owns them, and they run as the scene is stepped. The clock tests then cover long frames, pausing
 * and a scene reset, with routines, delayed removals and tweens all waiting on the same world
 * time. One test in between covers writing and reading files.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "TestEngine.h"
#include "engine/platform/DataDirectory.h"
#include "engine/time/Clock.h"
#include "engine/tween/Tweens.h"

namespace eng {
namespace {

// An empty component whose only use is to own routines and tweens.
class Owner : public ComponentOf<Owner> {
  public:
    static constexpr const char* kTypeName = "Owner";
};

// Keeps each label with the frame number it ran in, in the order of running.
struct Timeline {
    std::vector<std::pair<std::string, uint64_t>> runs;
};

TEST(Routine, TimedWaitRunsInTheFirstFrameAfterItsTimeNeverInTheSameFrame) {
    TestEngine t(0.1);
    auto node = t.scene().createNode("n");
    auto& owner = node->addComponent<Owner>();
    t.step();
    Timeline line;
    // The label is captured by value because it is gone once at() returns, while the action runs
    // frames later.
    auto at = [&](std::string label) {
        return [&line, &t, label] { line.runs.push_back({label, t.engine().clock().frameCount()}); };
    };
    owner.startRoutine(Routine::after(0.0, at("zero")));
    owner.startRoutine(Routine::after(1.0, at("one second")));
    owner.startRoutine(Routine::nextFrame(at("next")));
    owner.startRoutine(Routine::endOfFrame(at("end")));
    EXPECT_TRUE(line.runs.empty()) << "nothing runs at once";
    // Ends frame 1 by hand, which releases the end-of-frame routine and leaves the other three
    // waiting.
    t.scene().endOfFrame();
    ASSERT_EQ(line.runs.size(), 1u);
    EXPECT_EQ(line.runs[0].first, "end");
    t.step();  // frame 2
    ASSERT_EQ(line.runs.size(), 3u);
    // Even a wait of zero seconds skips the frame it was started in. Both run in frame 2, in the
    // order they were started.
    EXPECT_EQ(line.runs[1], std::make_pair(std::string("zero"), uint64_t{2}));
    EXPECT_EQ(line.runs[2], std::make_pair(std::string("next"), uint64_t{2}));
    // Started in frame 1, the wait needs ten frames of 0.1 s and so falls due in frame 11.
    t.step(9);  // frame 11: 1.0 s after frame 1
    ASSERT_EQ(line.runs.size(), 4u);
    EXPECT_EQ(line.runs[3], std::make_pair(std::string("one second"), uint64_t{11}));
}

TEST(Routine, OneStartedByAnActionWaitsForTheNextFrameBehindTheWaitingOnesAndEachRunsOnce) {
    TestEngine t(0.1);
    auto node = t.scene().createNode("n");
    auto& owner = node->addComponent<Owner>();
    t.step();
    std::vector<std::string> order;
    owner.startRoutine(Routine::nextFrame([&] {
        order.push_back("first");
        owner.startRoutine(Routine::nextFrame([&] { order.push_back("started by first"); }));
    }));
    // Not yet due after one frame (0.1 s), due after two (0.2 s). It was started before the nested
    // routine, so it runs ahead of it in that second frame.
    owner.startRoutine(Routine::after(0.15, [&] { order.push_back("timed"); }));
    t.step();
    EXPECT_EQ(order, std::vector<std::string>{"first"});
    t.step();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "timed", "started by first"}));
    t.step(3);
    // Three more frames add nothing, so a routine that has run is not run again.
    EXPECT_EQ(order.size(), 3u);
    EXPECT_EQ(t.scene().pendingRoutineCount(), 0u);
}

TEST(Routine, EndsUnrunWhenItsOwnerIsRemovedOrDeactivated) {
    TestEngine t(0.1);
    auto removed = t.scene().createNode("removed");
    auto inactive = t.scene().createNode("inactive");
    int runs = 0;
    removed->addComponent<Owner>().startRoutine(Routine::after(0.1, [&] { ++runs; }));
    inactive->addComponent<Owner>().startRoutine(Routine::after(0.1, [&] { ++runs; }));
    t.scene().removeNow(*removed);
    inactive->setActive(false);
    t.step(5);
    // Activating the node again must not bring back a routine that ended when the node was
    // deactivated.
    inactive->setActive(true);
    t.step(5);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(t.scene().pendingRoutineCount(), 0u);
}

TEST(DataDirectory, WriteIsAtomicAndReadsBack) {
    TestEngine t;
    std::string file = t.dataDir() + "/x.dat";
    EXPECT_FALSE(DataDirectory::fileExists(file));
    ASSERT_TRUE(DataDirectory::writeAllText(file, "first"));
    // The second write replaces an existing file, and no temporary file may be left beside it.
    ASSERT_TRUE(DataDirectory::writeAllText(file, "second"));
    EXPECT_EQ(DataDirectory::readAllText(file).value(), "second");
    EXPECT_FALSE(DataDirectory::fileExists(file + ".tmp"));
    EXPECT_FALSE(DataDirectory::readAllText(t.dataDir() + "/missing").has_value());
    // Missing parent folders are not created; the write reports failure instead.
    EXPECT_FALSE(DataDirectory::writeAllText(t.dataDir() + "/no/such/dir/x", "y"));
}

// A game held still (its window in the background) goes on where it stopped: the time spent away is not
// one long frame. Without the resync the next frame would take the longest step the clock allows.
TEST(Clock, AResyncAfterAPauseKeepsTheNextFrameShort) {
    Clock clock;
    // Sets the starting point, so the next advance measures the 150 ms sleep and cuts it to 0.1 s.
    clock.advance();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    clock.advance();
    EXPECT_FLOAT_EQ(clock.deltaTime(), 0.1f) << "a long frame is cut to the longest step";

    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    clock.resync();
    double before = clock.time();
    clock.advance();
    // The second sleep is dropped by the resync, leaving only the moment between the two calls.
    // The bound of 0.05 lies well below the 0.1 a capped frame would give.
    EXPECT_LT(clock.deltaTime(), 0.05f);
    EXPECT_LT(clock.time() - before, 0.05);
}

// While paused, the world holds still but frames go on: nothing that waits on world time moves, and it
// all carries on from where it stood, as if the paused frames had never been.
TEST(Clock, APausedWorldHoldsItsRoutinesRemovalsAndTweensAndGoesOnWhereItStopped) {
    TestEngine t(0.1);
    auto node = t.scene().createNode("n");
    auto& owner = node->addComponent<Owner>();
    auto doomed = t.scene().createNode("doomed");
    t.step();
    int timed = 0;
    int next = 0;
    float tweened = 0.0f;
    // The routine and the removal share a delay of 0.35 s, between the third and fourth frame, so
    // exact rounding of the time does not decide the result.
    owner.startRoutine(Routine::after(0.35, [&] { ++timed; }));
    t.scene().remove(*doomed, 0.35f);
    t.scene()
        .service<Tweens>()
        .value(owner, 0.0f, 1.0f, 1.0f, [&](float v) { tweened = v; })
        .ease(Ease::Linear);
    t.step(2);
    float before = tweened;

    t.engine().clock().setPaused(true);
    owner.startRoutine(Routine::nextFrame([&] { ++next; }));
    double gameTime = t.engine().clock().time();
    double worldTime = t.engine().clock().worldTime();
    // Twenty frames are 2 s, far beyond every wait above, so anything still counting while paused
    // would show.
    t.step(20);
    EXPECT_EQ(timed, 0);
    EXPECT_EQ(next, 0) << "not even a next-frame wait resumes";
    EXPECT_FALSE(doomed->isRemoved());
    EXPECT_FLOAT_EQ(tweened, before);
    // The frame's step is zero although time() goes on, so game time cannot be rebuilt by adding
    // up deltaTime().
    EXPECT_FLOAT_EQ(t.engine().clock().deltaTime(), 0.0f);
    EXPECT_DOUBLE_EQ(t.engine().clock().worldTime(), worldTime);
    EXPECT_NEAR(t.engine().clock().time(), gameTime + 2.0, 1e-9) << "game time runs on for scripts";

    t.engine().clock().setPaused(false);
    t.step();
    // The routine started during the pause runs in the first frame after it.
    EXPECT_EQ(next, 1);
    EXPECT_EQ(timed, 0) << "0.3 s of world time have passed";
    t.step();
    EXPECT_EQ(timed, 1);
    EXPECT_TRUE(doomed->isRemoved());
    // Four unpaused frames make 0.4 s of a linear one-second tween from 0 to 1, hence 0.4.
    EXPECT_NEAR(tweened, 0.4f, 1e-4f);
}

TEST(Clock, ANewSceneStartsUnpaused) {
    TestEngine t(0.1);
    t.engine().clock().setPaused(true);
    // The pause belongs to the clock, which outlives the scene, so the reset has to clear it.
    t.engine().resetScene();
    EXPECT_FALSE(t.engine().clock().paused());
}

}  // namespace
}  // namespace eng
