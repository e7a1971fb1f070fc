#pragma once
// Anything in the world that the player can tap. The gameplay camera casts a ray through the tap and
// calls OnClick on the target whose physics shape it hit.

#include "engine/math/Math.h"
#include "engine/scene/Component.h"

namespace game {

class Target : public eng::Component {
  public:
    // `point` is where the tap's ray met the target, in world space.
    virtual void OnClick(const eng::Vec3& point) = 0;
};

}  // namespace game
