#pragma once
// One level: the planet to build and the price tag that it pays.

#include "engine/scene/Fields.h"
#include "engine/scene/Refs.h"

namespace game {

struct LevelData {
    // Its root carries a PlanetCreator and a Planet.
    eng::TemplateRef planet;
    // Its root carries a Price.
    eng::TemplateRef price;
    // Played in the first pass through the list only, never drawn again once the list is done.
    bool noLooping = false;

    void describe(eng::Fields& f) {
        f.field("planet", planet);
        f.field("price", price);
        f.field("noLooping", noLooping);
    }
};

}  // namespace game
