/*
 * Pins down the conventions of the rotation helpers by turning known axes and comparing where they
 * land, with angles in degrees, and checks that the random source repeats for a seed and keeps to
 * its ranges.
 */
#include <gtest/gtest.h>

#include "engine/math/Math.h"
#include "engine/math/Random.h"

namespace eng {
namespace {

void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Math, EulerAppliesZThenXThenY) {
    struct Case {
        Vec3 angles;
        Vec3 input;
        Vec3 expected;
    };
    // Left-handed, y up: a turn of +90 about y takes forward (z) to right (x).
    const Case cases[] = {
        {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},
        {{90, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},
        // z first (x axis -> y axis), then x (y -> z), then y (z -> x).
        {{90, 90, 90}, {1, 0, 0}, {1, 0, 0}},
        {{90, 90, 90}, {0, 1, 0}, {0, 0, 1}},
    };
    for (const auto& c : cases)
        expectNear(euler(c.angles) * c.input, c.expected);
}

TEST(Math, EulerAnglesRebuildTheRotation) {
    const Vec3 samples[] = {{10, 20, 30}, {350, 5, 270}, {0, 180, 0}, {45, 300, 10}, {89, 10, 0}};
    for (const auto& s : samples) {
        Vec3 angles = eulerAngles(euler(s));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(angles[i], 0.0f);
            EXPECT_LT(angles[i], 360.0f);
        }
        // Rotations are compared rather than angles, since different triples can mean the same
        // turn: (0, 180, 0) equals (180, 0, 180). The sample at 89 about x lies close to 90, where
        // the y and z turns merge.
        EXPECT_LT(angleBetween(euler(angles), euler(s)), 0.01f) << s.x << " " << s.y << " " << s.z;
    }
    expectNear(eulerAngles(euler(10, 20, 30)), {10, 20, 30}, 1e-3f);
}

TEST(Math, LookRotationBuildsTheFrame) {
    Quat q = lookRotation({1, 0, 0}, {0, 1, 0});
    expectNear(q * kForward, {1, 0, 0});
    expectNear(q * kUp, {0, 1, 0});
    // Right follows from up cross forward: (0, 1, 0) x (1, 0, 0) is (0, 0, -1).
    expectNear(q * kRight, {0, 0, -1});
    // Up only leans the frame; forward is exact.
    Quat tilted = lookRotation({0, 0, 2}, {0, 1, 1});
    expectNear(tilted * kForward, {0, 0, 1});
    expectNear(tilted * kUp, {0, 1, 0});
    // Parallel forward and up: any frame with that forward.
    expectNear(lookRotation({0, 1, 0}, {0, 1, 0}) * kForward, {0, 1, 0});
}

TEST(Math, FromToRotationIsShortest) {
    expectNear(fromToRotation({1, 0, 0}, {0, 1, 0}) * Vec3(1, 0, 0), {0, 1, 0});
    EXPECT_NEAR(angleBetween(fromToRotation({1, 0, 0}, {0, 1, 0}), kIdentity), 90.0f, 1e-3f);
    // Opposite vectors have a zero cross product and so no unique axis; only the turned vector is
    // checked, because any perpendicular axis would do.
    expectNear(fromToRotation({0, 0, 1}, {0, 0, -1}) * Vec3(0, 0, 1), {0, 0, -1});
    // Inputs need not be unit length: two parallel vectors of lengths 2 and 3 still give no turn.
    EXPECT_NEAR(angleBetween(fromToRotation({0, 2, 0}, {0, 3, 0}), kIdentity), 0.0f, 1e-3f);
    expectNear(angleAxis(90, {0, 2, 0}) * Vec3(0, 0, 1), {1, 0, 0});
}

TEST(Random, SeedGivesTheSameStreamAndRangesHoldTheirBounds) {
    Random a, b;
    a.seed(42);
    b.seed(42);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(a.range(0, 1000), b.range(0, 1000));
    for (int i = 0; i < 1000; ++i) {
        // The integer range leaves out its upper bound, giving 3, 4 or 5 here, while the float
        // range below may return it.
        int n = a.range(3, 6);
        EXPECT_GE(n, 3);
        EXPECT_LT(n, 6);
        float f = a.range(-1.0f, 1.0f);
        EXPECT_GE(f, -1.0f);
        EXPECT_LE(f, 1.0f);
        EXPECT_NEAR(glm::length(a.onUnitSphere()), 1.0f, 1e-5f);
    }
    // An empty integer range gives its lower bound.
    EXPECT_EQ(a.range(5, 5), 5);
}

}  // namespace
}  // namespace eng
