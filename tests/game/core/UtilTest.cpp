/*
 * Checks the helpers for delayed actions, shuffling and small vector sums. The timing tests put a
 * Starter in a scene, let it start a routine in its first update, and compare a log of
 * frame-numbered entries with the expected frames. The shuffle tests seed the shared random
 * generator before each run, as their results depend on its state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "TestEngine.h"
#include "core/Util.h"

namespace game {
namespace {

// Starts one routine in its first update and writes down what happens in which frame.
class Starter : public eng::ComponentOf<Starter> {
  public:
    static constexpr const char* kTypeName = "Starter";
    // Receives the action to run and returns the routine that will run it, so each test picks the
    // helper under test.
    std::function<eng::Routine(std::function<void()>)> make;
    std::vector<std::string>* events = nullptr;
    bool started = false;

    void update() override {
        // Logged before the early return, so that later updates appear in the list as well.
        events->push_back("update " + frame());
        if (started)
            return;
        started = true;
        startRoutine(make([this] { events->push_back("action " + frame()); }));
    }
    std::string frame() const { return std::to_string(engine().clock().frameCount()); }
};

// Its node is added after the starter's, so its entry marks a later update in the same frame.
class Bystander : public eng::ComponentOf<Bystander> {
  public:
    static constexpr const char* kTypeName = "Bystander";
    std::vector<std::string>* events = nullptr;
    void update() override { events->push_back("bystander"); }
};

// The fields are set before the first step, because the first update already uses them.
Starter& addStarter(eng::TestEngine& t, std::vector<std::string>& events,
                    std::function<eng::Routine(std::function<void()>)> make) {
    auto& starter = t.scene().createNode("starter")->addComponent<Starter>();
    starter.events = &events;
    starter.make = std::move(make);
    return starter;
}

std::vector<std::string> actions(const std::vector<std::string>& events) {
    std::vector<std::string> found;
    // rfind with position 0 matches at the very start only, which makes it a prefix test.
    std::copy_if(events.begin(), events.end(), std::back_inserter(found),
                 [](const std::string& e) { return e.rfind("action", 0) == 0; });
    return found;
}

TEST(Util, ScheduleRunsAfterItsTimeAndNeverInTheFrameThatStartedIt) {
    // The routine starts in frame 1 and each frame lasts 0.1. By frames 2, 3 and 4 the time passed
    // is 0.1, 0.2 and 0.3, so 0.25 and 0.3 both fall due in frame 4, while a time of 0 still waits
    // for frame 2.
    const std::pair<float, const char*> cases[] = {
        {0.0f, "action 2"}, {0.25f, "action 4"}, {0.3f, "action 4"}};
    for (const auto& [time, expected] : cases) {
        eng::TestEngine t(0.1);
        std::vector<std::string> events;
        addStarter(t, events, [time = time](auto action) { return Util::Schedule(std::move(action), time); });
        t.step(6);
        EXPECT_EQ(actions(events), (std::vector<std::string>{expected})) << time;
    }
}

TEST(Util, EndOfFrameRunsOnceAfterEveryComponentHasUpdated) {
    eng::TestEngine t(0.1);
    std::vector<std::string> events;
    addStarter(t, events, [](auto action) { return Util::EndOfFrame(std::move(action)); });
    t.scene().createNode("bystander")->addComponent<Bystander>().events = &events;
    t.step(2);
    EXPECT_EQ(events,
              (std::vector<std::string>{"update 1", "bystander", "action 1", "update 2", "bystander"}));
}

TEST(Util, AScheduledActionDiesWithItsComponent) {
    for (bool deactivate : {false, true}) {
        eng::TestEngine t(0.1);
        std::vector<std::string> events;
        auto& starter =
            addStarter(t, events, [](auto action) { return Util::Schedule(std::move(action), 0.2f); });
        // One step starts the routine. The action would be due two frames later, well within the
        // five frames that follow.
        t.step();
        if (deactivate)
            starter.node().setActive(false);
        else
            t.scene().remove(starter.node());
        t.step(5);
        EXPECT_TRUE(actions(events).empty()) << (deactivate ? "deactivated" : "removed");
    }
}

TEST(Util, SuffleInPlaceDrawsOncePerElementAndIsReproducible) {
    // Returns the number drawn right after a shuffle. It equals drawAfterSkipping(n) when the
    // shuffle made n draws, provided a draw advances the generator equally whatever its bounds.
    auto drawsAfter = [](auto& array) {
        eng::Random::shared().seed(7);
        Util::SuffleInPlace(array);
        return eng::Random::shared().range(0, 1000000);
    };
    auto drawAfterSkipping = [](int skipped) {
        eng::Random::shared().seed(7);
        for (int i = 0; i < skipped; ++i)
            eng::Random::shared().range(0, 2);
        return eng::Random::shared().range(0, 1000000);
    };

    std::vector<int> empty;
    EXPECT_EQ(drawsAfter(empty), drawAfterSkipping(0));
    EXPECT_TRUE(empty.empty());
    std::vector<int> one{42};
    // Even a single element costs a draw, though it can only swap with itself.
    EXPECT_EQ(drawsAfter(one), drawAfterSkipping(1));
    EXPECT_EQ(one, std::vector<int>{42});

    std::vector<int> original(20);
    std::iota(original.begin(), original.end(), 0);
    std::vector<int> many = original, again = original;
    drawsAfter(many);
    drawsAfter(again);
    EXPECT_EQ(many, again);
    EXPECT_NE(many, original);
    EXPECT_TRUE(std::is_permutation(many.begin(), many.end(), original.begin()));
    // The result is the same array by reference, not a copy.
    EXPECT_EQ(&Util::SuffleInPlace(many), &many);
}

// Place i swaps with a place drawn from i to the end, never from the places already settled: the order
// a seed gives is the order those draws make, so a planet's resources land in the same blocks for good.
TEST(Util, SuffleInPlaceSwapsEachPlaceWithOneDrawnFromTheRest) {
    std::vector<int> expected(12);
    std::iota(expected.begin(), expected.end(), 0);
    std::vector<int> shuffled = expected;
    eng::Random::shared().seed(11);
    // The upper bound is exclusive. The last place draws from 11 to 12, which can only give 11, so
    // that draw changes nothing but still uses up a number.
    for (int i = 0; i < 12; ++i)
        std::swap(expected[i], expected[eng::Random::shared().range(i, 12)]);
    // Seeded again so that the shuffle sees the same draws as the loop above.
    eng::Random::shared().seed(11);
    Util::SuffleInPlace(shuffled);
    EXPECT_EQ(shuffled, expected);
}

TEST(Util, SignedMaxKeepsTheSignAndV3LaysAVectorFlat) {
    // The size is raised to at least the second argument and the sign is kept: -0.5 becomes -1,
    // while 3 and -2 are large enough already. Zero counts as positive and becomes 1.
    const std::pair<float, float> cases[] = {{-0.5f, -1.0f}, {3.0f, 3.0f}, {0.0f, 1.0f}, {-2.0f, -2.0f}};
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(Util::SignedMax(value, 1.0f), expected) << value;
    EXPECT_EQ(Util::V3({2.0f, 5.0f}), eng::Vec3(2.0f, 0.0f, 5.0f));
}

}  // namespace
}  // namespace game
