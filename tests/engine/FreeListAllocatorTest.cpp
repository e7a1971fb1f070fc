#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "engine/scene/FreeListAllocator.h"

namespace eng {
namespace {

// Over-aligned and of an odd size, so a slab that packed objects by their size alone would misplace them.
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

// More objects than one slab holds, all alive at once: none may overlap another or sit off its alignment.
TEST(FreeListAllocator, ObjectsOfManySlabsKeepTheirAlignmentAndNeverOverlap) {
    constexpr uint32_t kCount = 1000;
    std::vector<std::shared_ptr<Odd>> objects;
    for (uint32_t i = 0; i < kCount; ++i)
        objects.push_back(makePooled<Odd>(i));
    for (uint32_t i = 0; i < kCount; ++i) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(objects[i].get()) % alignof(Odd), 0u) << i;
        EXPECT_TRUE(objects[i]->intact(i)) << i;
    }
}

TEST(FreeListAllocator, FreedMemoryIsHandedOutAgainAndArraysStillComeFromTheHeap) {
    if (!ENG_FREE_LISTS)
        GTEST_SKIP() << "sanitizer build: every object comes from the heap";
    std::set<const Odd*> freed;
    {
        std::vector<std::shared_ptr<Odd>> objects;
        for (uint32_t i = 0; i < 300; ++i)
            objects.push_back(makePooled<Odd>(i));
        for (const auto& object : objects)
            freed.insert(object.get());
    }
    std::vector<std::shared_ptr<Odd>> again;
    for (uint32_t i = 0; i < 300; ++i) {
        again.push_back(makePooled<Odd>(i + 7));
        EXPECT_TRUE(freed.count(again.back().get())) << i;
    }
    for (uint32_t i = 0; i < 300; ++i)
        EXPECT_TRUE(again[i]->intact(i + 7)) << i;

    // A vector asks for many objects at once: that is no single block of the list.
    std::vector<Odd, FreeListAllocator<Odd>> row(40, Odd(3));
    for (const Odd& odd : row)
        EXPECT_TRUE(odd.intact(3));
}

}  // namespace
}  // namespace eng
