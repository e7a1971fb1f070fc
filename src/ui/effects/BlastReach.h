#pragma once
// Where a stick of dynamite will land and how far its blast will reach: a translucent dome of the
// blast's radius over the landing spot, shown while a player aims and while the stick flies. It turns
// red, and throbs, while the miner stands inside it, which is the one thing a player must see before
// the bang: a blast that catches the miner throws it off the planet.
//
// The dome asks the physics world the blast's own question (a sphere of the radius against the layer
// "Player"), so what it warns of is what the blast will do. A reach that answers to an owner (the stick
// it belongs to) goes away by itself once that owner is gone.

#include <memory>

#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Refs.h"

namespace game {

class BlastReach : public eng::ComponentOf<BlastReach> {
  public:
    static constexpr const char* kTypeName = "BlastReach";

    // A sphere of radius 1 (scaled to the blast's radius) and the mark on the landing spot.
    eng::NodeRef dome;
    eng::NodeRef spot;
    // The colours glow a little by themselves, so the warning reads over green grass and red magma
    // alike; their alpha is the dome's opacity (the spot is solid).
    eng::Vec4 safeColor{1.0f, 0.95f, 0.6f, 0.28f};
    eng::Vec4 warningColor{1.0f, 0.22f, 0.16f, 0.5f};
    float glow = 0.45f;
    // While warning, the dome swells and shrinks by this share of its radius, this many times a second.
    float throb = 0.06f;
    float throbRate = 3.0f;

    BlastReach() = default;
    // Copies what a designer set; a copy aims nowhere and answers to no one.
    BlastReach(const BlastReach& other);

    void describe(eng::Fields& f) override;
    void update() override;

    // Stands on `point` with its up along `up`, a dome of `radius`; `owner` (if any) is what it answers to.
    void Aim(const eng::Vec3& point, const eng::Vec3& up, float radius,
             std::weak_ptr<const eng::Component> owner = {});
    // True while the miner stands inside the reach.
    bool warns() const { return warning; }
    float radius() const { return reachRadius; }

  private:
    bool minerInside() const;
    void paint();

    float reachRadius = 1.0f;
    bool warning = false;
    bool answersToOwner = false;
    std::weak_ptr<const eng::Component> owner;
};

}  // namespace game
