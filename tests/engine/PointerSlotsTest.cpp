#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "engine/scene/PointerSlots.h"

namespace eng {
namespace {

// Against an ordered map: entries come and go in a random order, through several growths, with probe runs
// that wrap around the end of the table; every key must keep its index and every erased key stay gone.
TEST(PointerSlots, AgreesWithAMapThroughGrowthAndErasesInAnyOrder) {
    std::vector<int> objects(3000);
    std::mt19937 random(7);
    PointerSlots<int> slots;
    std::map<const int*, size_t> expected;
    for (int round = 0; round < 6; ++round) {
        for (int step = 0; step < 2000; ++step) {
            const int* key = &objects[random() % objects.size()];
            if (random() % 3 == 0) {
                slots.erase(key);
                expected.erase(key);
            } else {
                size_t index = random();
                slots.set(key, index);
                expected[key] = index;
            }
        }
        ASSERT_EQ(slots.size(), expected.size()) << round;
        for (const int& object : objects) {
            auto want = expected.find(&object);
            const size_t* got = slots.find(&object);
            ASSERT_EQ(got != nullptr, want != expected.end()) << round;
            if (got) {
                ASSERT_EQ(*got, want->second) << round;
            }
        }
    }
    for (const int& object : objects)
        slots.erase(&object);
    EXPECT_EQ(slots.size(), 0u);
    EXPECT_FALSE(slots.contains(&objects[0]));
    EXPECT_FALSE(slots.contains(nullptr));
}

}  // namespace
}  // namespace eng
