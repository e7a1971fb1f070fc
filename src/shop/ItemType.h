#pragma once
// What a shop stand sells.

#include <cstdint>

namespace game {

enum class ItemType : int32_t {
    Dynamite = 0,
    Pickaxe = 1,
};

}  // namespace game
