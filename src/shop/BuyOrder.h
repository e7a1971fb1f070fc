#pragma once
// The payload of Buy: what was bought, what it cost before the price rose, and where the bought item
// appears (it then travels to whoever collects it).

#include <cstdint>

#include "engine/math/Math.h"
#include "shop/ItemType.h"

namespace game {

struct BuyOrder {
    ItemType itemType = ItemType::Dynamite;
    int32_t price = 0;
    eng::Vec3 itemSpawnPoint{0.0f};
};

}  // namespace game
