#pragma once
// What a shop stand sells.

#include <cstdint>

#include "engine/scene/Fields.h"

namespace game {

enum class ItemType : int32_t {
    Dynamite = 0,
    Pickaxe = 1,
};

// The names content files write; the numbers still read, so older files load.
inline std::span<const eng::EnumName> enumNames(ItemType) {
    static constexpr eng::EnumName kNames[] = {
        {"Dynamite", static_cast<int>(ItemType::Dynamite)},
        {"Pickaxe", static_cast<int>(ItemType::Pickaxe)},
    };
    return kNames;
}

}  // namespace game
