#pragma once
// The kinds of collectable resource hidden in a planet's blocks.

#include <cstdint>

namespace game {

enum class ResourceType : int32_t {
    Gold = 0,
    Blue = 1,
    Purple = 2,
};

const char* resourceTypeName(ResourceType type);

}  // namespace game
