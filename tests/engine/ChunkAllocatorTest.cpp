#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <thread>
#include <vector>

#include "engine/scene/ChunkAllocator.h"

namespace eng {
namespace {

// Over-aligned and of an odd size, so a chunk that packed objects by their size alone would misplace them.
struct alignas(32) Odd {
    explicit Odd(uint32_t seed) {
        for (uint32_t i = 0; i < 9; ++i)
            words[i] = seed * 31u + i;
    }
    bool intact(uint32_t seed) const {
        for (uint32_t i = 0; i < 9; ++i)
            if (words[i] != seed * 31u + i)
                return false;
        return true;
    }
    uint32_t words[9];
};

struct Small {
    uint16_t value = 7;
};

// More objects than several chunks hold: checks that each is aligned, intact and apart from every other.
std::vector<std::shared_ptr<Odd>> manyOdds(uint32_t count, uint32_t seed) {
    std::vector<std::shared_ptr<Odd>> objects;
    for (uint32_t i = 0; i < count; ++i)
        objects.push_back(makePooled<Odd>(seed + i));
    return objects;
}

void expectApartAndIntact(const std::vector<std::shared_ptr<Odd>>& objects, uint32_t seed) {
    std::set<uintptr_t> starts;
    for (uint32_t i = 0; i < objects.size(); ++i) {
        auto at = reinterpret_cast<uintptr_t>(objects[i].get());
        EXPECT_EQ(at % alignof(Odd), 0u) << i;
        EXPECT_TRUE(objects[i]->intact(seed + i)) << i;
        starts.insert(at);
    }
    for (auto it = starts.begin(); it != starts.end() && std::next(it) != starts.end(); ++it)
        EXPECT_GE(*std::next(it) - *it, sizeof(Odd));
}

TEST(ChunkAllocator, ObjectsOfManyChunksKeepTheirAlignmentAndNeverOverlap) {
    auto objects = manyOdds(6000, 0);
    expectApartAndIntact(objects, 0);
}

// A tree cloned object by object lies in memory in the order it was made, whatever the objects' types.
TEST(ChunkAllocator, ObjectsFollowEachOtherInTheOrderTheyWereMade) {
    if (!ENG_CHUNKS)
        GTEST_SKIP() << "sanitizer build: every object comes from the heap";
    std::vector<uintptr_t> made;
    std::vector<std::shared_ptr<void>> keep;
    for (int i = 0; i < 40; ++i) {
        auto odd = makePooled<Odd>(1);
        auto small = makePooled<Small>();
        made.push_back(reinterpret_cast<uintptr_t>(odd.get()));
        made.push_back(reinterpret_cast<uintptr_t>(small.get()));
        keep.push_back(odd);
        keep.push_back(small);
    }
    size_t forwards = 0;
    for (size_t i = 1; i < made.size(); ++i)
        forwards += made[i] > made[i - 1] && made[i] - made[i - 1] < 256 ? 1 : 0;
    // Only a step into a fresh chunk may break the sequence.
    EXPECT_GE(forwards, made.size() - 2);
}

TEST(ChunkAllocator, AChunkIsUsedAgainOnlyOnceAllItsObjectsHaveGone) {
    if (!ENG_CHUNKS)
        GTEST_SKIP() << "sanitizer build: every object comes from the heap";
    std::set<const Odd*> freed;
    std::shared_ptr<Odd> survivor;
    {
        auto objects = manyOdds(6000, 100);
        survivor = objects[10];  // holds its chunk
        for (const auto& object : objects)
            freed.insert(object.get());
    }
    auto again = manyOdds(6000, 200);
    size_t reused = 0;
    for (const auto& object : again)
        reused += freed.count(object.get());
    EXPECT_GT(reused, 0u);  // the emptied chunks came back
    EXPECT_TRUE(survivor->intact(110));
    again.push_back(survivor);
    std::set<uintptr_t> starts;
    for (const auto& object : again)
        EXPECT_TRUE(starts.insert(reinterpret_cast<uintptr_t>(object.get())).second);
    again.pop_back();
    expectApartAndIntact(again, 200);
}

// Objects may go on another thread than the one that made them; what is made afterwards stays sound.
TEST(ChunkAllocator, ObjectsFreedOnAnotherThreadLeaveEverythingIntact) {
    auto objects = manyOdds(6000, 300);
    std::thread elsewhere([moved = std::move(objects)]() mutable { moved.clear(); });
    elsewhere.join();
    auto after = manyOdds(6000, 400);
    expectApartAndIntact(after, 400);

    // A vector asks for many objects at once: that comes from the heap.
    std::vector<Odd, ChunkAllocator<Odd>> row(40, Odd(3));
    for (const Odd& odd : row)
        EXPECT_TRUE(odd.intact(3));
}

}  // namespace
}  // namespace eng
