#pragma once
// One planet icon on the universe map. Its pivot turns to the camera every frame, so the badge that
// marks a won planet and the arrow that points at the next one always face the player.

#include "engine/scene/Component.h"
#include "engine/scene/Refs.h"
#include "engine/tween/TweenHandle.h"

namespace game {

class PlanetU : public eng::ComponentOf<PlanetU> {
  public:
    static constexpr const char* kTypeName = "PlanetU";

    // Where the arrow bounces to, in its parent's frame, and how long one way takes.
    static constexpr eng::Vec3 kArrowBounceTarget{2.4f, 0.0f, 0.0f};
    static constexpr float kArrowBounceSeconds = 0.5f;

    // A child of the icon, turned to face the camera; the badge and the arrow hang below it.
    eng::NodeRef pivot;
    // Marks the next planet; bounces while shown.
    eng::NodeRef arrow;
    // Marks a planet already won.
    eng::NodeRef deleted;

    void describe(eng::Fields& f) override;
    void start() override;
    void update() override;

    void SetDeleted(bool deleted);
    // Shows the arrow and starts its bounce from where it stands, or hides it; a bounce already
    // running is stopped first, so there is never more than one.
    void SetArrow(bool use);

    eng::Node* targetCamera() const { return targetCamera_.get(); }
    const eng::TweenHandle& arrowTween() const { return arrowTween_; }

  private:
    eng::NodeRef targetCamera_;
    eng::TweenHandle arrowTween_;
};

}  // namespace game
