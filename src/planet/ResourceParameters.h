#pragma once
// One kind of resource pile in a planet, as a designer sets it on the planet.

#include <cstdint>

#include "engine/scene/Fields.h"
#include "planet/ResourceType.h"

namespace game {

struct ResourceParameters {
    ResourceType type = ResourceType::Gold;
    // Distance of every pile centre from the planet's centre, in world units.
    float depth = 0.0f;
    int32_t piles = 2;
    // The most resources one pile places; the pile's search radius grows with it.
    int32_t pileSize = 2;

    void describe(eng::Fields& f) {
        f.field("type", type);
        f.field("depth", depth);
        f.field("piles", piles);
        f.field("pileSize", pileSize);
    }
};

}  // namespace game
