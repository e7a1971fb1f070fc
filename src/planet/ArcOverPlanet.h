#pragma once
// Turns its node about the planet's centre so that what hangs below it stands the same distance along
// the surface from the top on every level: the node's rotation in the scene is the one meant for a
// planet of `referenceRadius`, and on a planet twice as large it turns half as far. The main scene's
// shop stand uses it, so it starts at the same place on the screen, beside the miner, on every planet.

#include "engine/scene/Component.h"

namespace game {

class ArcOverPlanet : public eng::ComponentOf<ArcOverPlanet> {
  public:
    static constexpr const char* kTypeName = "ArcOverPlanet";

    // The radius (of the outermost shell, plus the height the content stands at) the rotation is for.
    float referenceRadius = 1.0f;
    // Added to the planet's radius, like StartAbovePlanet's height.
    float height = 0.0f;
    // The node that carries the LevelLoader.
    eng::NodeRef levelLoader;

    void describe(eng::Fields& f) override {
        f.field("referenceRadius", referenceRadius);
        f.field("height", height);
        f.field("levelLoader", levelLoader);
    }
    void created() override;
};

}  // namespace game
