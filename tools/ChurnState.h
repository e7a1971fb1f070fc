#pragma once
// The values the save churn tool writes, so that whoever reads a save set it left can tell which of its
// writes that set holds. Round r (from 1) stores, one SetData each and in this order: Level = r,
// Coins = 7r, UniverseScale = 1 + r/2, UniverseOffset = (r, -2r, r/4) and FastBoot = (r is even). The
// values of round 0 are the store's initial ones, so a fresh store is the state after step 0.

#include "engine/math/Math.h"

namespace game {

struct ChurnState {
    static constexpr long kStepsPerRound = 5;

    int level = 0;
    int coins = 0;
    float scale = 1.0f;
    eng::Vec3 offset{0.0f};
    bool fastBoot = true;

    // The values after `step` SetData calls of the churn.
    static ChurnState afterStep(long step) {
        ChurnState state;
        state.level = roundOfField(step, 0);
        state.coins = 7 * roundOfField(step, 1);
        state.scale = 1.0f + 0.5f * static_cast<float>(roundOfField(step, 2));
        float r = static_cast<float>(roundOfField(step, 3));
        state.offset = {r, -2.0f * r, 0.25f * r};
        state.fastBoot = roundOfField(step, 4) % 2 == 0;
        return state;
    }

    bool operator==(const ChurnState& other) const {
        return level == other.level && coins == other.coins && scale == other.scale &&
               offset == other.offset && fastBoot == other.fastBoot;
    }

  private:
    // The last round that had written field `field` (0 to 4, in writing order) after `step` calls.
    static int roundOfField(long step, long field) {
        return step > field ? static_cast<int>((step - field - 1) / kStepsPerRound + 1) : 0;
    }
};

}  // namespace game
