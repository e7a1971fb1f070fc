/*
 * Draws numbers, directions and points from a Mersenne Twister engine. shared() and effects() are
 * separate instances, so seeding or drawing from one leaves the other's stream alone.
 */
#include "engine/math/Random.h"

#include <cmath>

namespace eng {

Random& Random::shared() {
    static Random instance;
    return instance;
}

Random& Random::effects() {
    static Random instance;
    return instance;
}

void Random::seed(uint32_t value) {
    engine_.seed(value);
}

int Random::range(int min, int max) {
    if (max <= min)
        return min;
    // Written out rather than std::uniform_int_distribution so that a seed gives the same stream on every
    // standard library.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    // Draws past the last whole multiple of span are thrown away, or low results would come up
    // more often. For span 10 the limit is 4294967290, and the top six values are drawn again.
    uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
    uint64_t draw;
    do {
        draw = engine_();
    } while (draw >= limit);
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(draw % span));
}

float Random::value() {
    return static_cast<float>(engine_()) / 4294967295.0f;
}

float Random::range(float min, float max) {
    return min + (max - min) * value();
}

Vec3 Random::onUnitSphere() {
    float z = range(-1.0f, 1.0f);
    float angle = range(0.0f, 2.0f * kPi);
    // Equal steps in z cover equal areas of a sphere, so a uniform z and angle favour no pole.
    float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(angle), r * std::sin(angle), z};
}

Vec3 Random::insideUnitSphere() {
    // Volume grows with the cube of the radius: a draw of 0.125 gives radius 0.5, which encloses
    // an eighth of the ball.
    return onUnitSphere() * std::cbrt(value());
}

}  // namespace eng
