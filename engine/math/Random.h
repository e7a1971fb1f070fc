#pragma once
// The one seedable random generator the whole game draws from. Class-level, so that a seed set once
// (by the resource placer, or --seed) makes every later draw reproducible.

#include <cstdint>
#include <random>

#include "engine/math/Math.h"

namespace eng {

class Random {
  public:
    static Random& shared();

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
