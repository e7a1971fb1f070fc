#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "TestEngine.h"
#include "engine/platform/DataDirectory.h"
#include "engine/time/Clock.h"

namespace eng {
namespace {

class Owner : public ComponentOf<Owner> {
  public:
    static constexpr const char* kTypeName = "Owner";
};

struct Timeline {
    std::vector<std::pair<std::string, uint64_t>> runs;
};

TEST(Routine, TimedWaitRunsInTheFirstFrameAfterItsTimeNeverInTheSameFrame) {
    TestEngine t(0.1);
    auto node = t.scene().createNode("n");
    auto& owner = node->addComponent<Owner>();
    t.step();
    Timeline line;
    auto at = [&](std::string label) {
        return [&line, &t, label] { line.runs.push_back({label, t.engine().clock().frameCount()}); };
    };
    owner.startRoutine(Routine::after(0.0, at("zero")));
    owner.startRoutine(Routine::after(1.0, at("one second")));
    owner.startRoutine(Routine::nextFrame(at("next")));
    owner.startRoutine(Routine::endOfFrame(at("end")));
    EXPECT_TRUE(line.runs.empty()) << "nothing runs at once";
    t.scene().endOfFrame();
    ASSERT_EQ(line.runs.size(), 1u);
    EXPECT_EQ(line.runs[0].first, "end");
    t.step();  // frame 2
    ASSERT_EQ(line.runs.size(), 3u);
    EXPECT_EQ(line.runs[1], std::make_pair(std::string("zero"), uint64_t{2}));
    EXPECT_EQ(line.runs[2], std::make_pair(std::string("next"), uint64_t{2}));
    t.step(9);  // frame 11: 1.0 s after frame 1
    ASSERT_EQ(line.runs.size(), 4u);
    EXPECT_EQ(line.runs[3], std::make_pair(std::string("one second"), uint64_t{11}));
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
    ASSERT_TRUE(DataDirectory::writeAllText(file, "second"));
    EXPECT_EQ(DataDirectory::readAllText(file).value(), "second");
    EXPECT_FALSE(DataDirectory::fileExists(file + ".tmp"));
    EXPECT_FALSE(DataDirectory::readAllText(t.dataDir() + "/missing").has_value());
    EXPECT_FALSE(DataDirectory::writeAllText(t.dataDir() + "/no/such/dir/x", "y"));
}

// A game held still (its window in the background) goes on where it stopped: the time spent away is not
// one long frame. Without the resync the next frame would take the longest step the clock allows.
TEST(Clock, AResyncAfterAPauseKeepsTheNextFrameShort) {
    Clock clock;
    clock.advance();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    clock.advance();
    EXPECT_FLOAT_EQ(clock.deltaTime(), 0.1f) << "a long frame is cut to the longest step";

    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    clock.resync();
    double before = clock.time();
    clock.advance();
    EXPECT_LT(clock.deltaTime(), 0.05f);
    EXPECT_LT(clock.time() - before, 0.05);
}

}  // namespace
}  // namespace eng
