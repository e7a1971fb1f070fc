#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "engine/physics/ShapeCache.h"

namespace eng {
namespace {

// The next level's planet is made of the same hulls as the last one's: a shape nobody holds any more is
// handed out again instead of being built anew, but unused shapes do not pile up without bound.
TEST(ShapeCache, AShapeNobodyHoldsIsHandedOutAgainAndUnusedOnesAreDroppedWhenMany) {
    ShapeCache& cache = ShapeCache::shared();
    auto hull = Collider::box({1.0f, 0.25f, 1.0f});
    std::weak_ptr<Shape> first = cache.acquire(*hull, Vec3(3.0f));
    ASSERT_FALSE(first.expired()) << "kept while nobody holds it";
    auto again = cache.acquire(*hull, Vec3(3.0f));
    EXPECT_EQ(again.get(), first.lock().get());

    // Held shapes stay however many come and go.
    for (int i = 0; i < 2000; ++i)
        cache.acquire(*hull, Vec3(1.0f + 0.001f * static_cast<float>(i)));
    EXPECT_EQ(cache.acquire(*hull, Vec3(3.0f)).get(), again.get());
    again.reset();
    for (int i = 0; i < 2000; ++i)
        cache.acquire(*hull, Vec3(5.0f + 0.001f * static_cast<float>(i)));
    EXPECT_TRUE(first.expired());
}

}  // namespace
}  // namespace eng
