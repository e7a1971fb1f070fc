#pragma once
// The values the save churn tool writes, so that whoever reads a save set it left can tell which of its
// frames that set holds. Frame r (from 1) stores, one SetData each: Level = r, Coins = 7r,
// UniverseScale = 1 + r/2, UniverseOffset = (r, -2r, r/4) and FastBoot = (r is even). The values of
// frame 0 are the store's initial ones, so a fresh store is the state after frame 0.

#include "engine/math/Math.h"

namespace game {

struct ChurnState {
    int level = 0;
    int coins = 0;
    float scale = 1.0f;
    eng::Vec3 offset{0.0f};
    bool fastBoot = true;

    static ChurnState afterFrame(int frame) {
        float r = static_cast<float>(frame);
        return {frame, 7 * frame, 1.0f + 0.5f * r, {r, -2.0f * r, 0.25f * r}, frame % 2 == 0};
    }

    bool operator==(const ChurnState& other) const {
        return level == other.level && coins == other.coins && scale == other.scale &&
               offset == other.offset && fastBoot == other.fastBoot;
    }
};

}  // namespace game
