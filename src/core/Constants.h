#pragma once
// Durations that several subsystems must agree on, in seconds.

namespace game {

struct Constants {
    static constexpr float CoreExplosionDuration = 1.5f;
    static constexpr float UniverseTransitionDuration = 1.5f;
};

}  // namespace game
