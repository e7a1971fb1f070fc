#pragma once
// The one seedable random generator the whole game draws from. Class-level, so that a seed set once
// (by the resource placer, or --seed) makes every later draw reproducible.
//
// What is only seen (particles) draws from a stream of its own, so adding or tuning an effect never
// moves a gameplay draw: the same seed and the same taps win the same level with the same reward.

#include <cstdint>
#include <random>

#include "engine/math/Math.h"

namespace eng {

class Random {
  public:
    static Random& shared();
    // The stream of visual effects; never seeded by the game.
    static Random& effects();

    void seed(uint32_t value);
    // Integer in [min, max): the upper bound is excluded. Returns min when the range is empty.
    int range(int min, int max);
    // Float in [min, max]: both bounds included.
    float range(float min, float max);
    // Float in [0, 1].
    float value();
    // Uniformly distributed direction of length 1.
    Vec3 onUnitSphere();
    // Uniformly distributed point in the unit ball.
    Vec3 insideUnitSphere();

  private:
    std::mt19937 engine_{12345u};
};

}  // namespace eng
