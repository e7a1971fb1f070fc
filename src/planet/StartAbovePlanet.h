#pragma once
// Puts a node (`target`, or its own node), when it is created, `height` above the outermost shell of the
// level's planet, along the parent's up axis. Scene content that must begin just over the surface (the
// shop stand, the miner's body) uses it, since the planets of the levels differ in size and a scene can
// only hold one start position.

#include "engine/scene/Component.h"

namespace game {

class StartAbovePlanet : public eng::ComponentOf<StartAbovePlanet> {
  public:
    static constexpr const char* kTypeName = "StartAbovePlanet";

    float height = 1.0f;
    // The node that carries the LevelLoader.
    eng::NodeRef levelLoader;
    // The node to place; empty: this component's own node.
    eng::NodeRef target;

    void describe(eng::Fields& f) override {
        f.field("height", height);
        f.field("levelLoader", levelLoader);
        f.field("target", target);
    }
    void created() override;

    // The radius of the outermost shell of the level's planet; 0 when there is none.
    float planetRadius() const { return planetRadiusOf(levelLoader); }
    static float planetRadiusOf(const eng::NodeRef& levelLoader);
};

}  // namespace game
