#pragma once
#include <cstdint>

namespace game {

// The miner's animation states; each plays the animator state of the same name.
enum class AnimationState : std::int32_t { Run = 0, Dig = 1, Idle = 2, Throw = 3, Dance = 4 };

}  // namespace game
