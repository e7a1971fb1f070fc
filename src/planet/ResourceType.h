#pragma once
// The kinds of collectable resource hidden in a planet's blocks.

#include <cstdint>

#include "engine/scene/Fields.h"

namespace game {

enum class ResourceType : int32_t {
    Gold = 0,
    Blue = 1,
    Purple = 2,
};

// The names content files write; the numbers still read, so older files load.
inline std::span<const eng::EnumName> enumNames(ResourceType) {
    static constexpr eng::EnumName kNames[] = {
        {"Gold", static_cast<int>(ResourceType::Gold)},
        {"Blue", static_cast<int>(ResourceType::Blue)},
        {"Purple", static_cast<int>(ResourceType::Purple)},
    };
    return kNames;
}

const char* resourceTypeName(ResourceType type);

}  // namespace game
