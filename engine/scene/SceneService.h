#pragma once
// Something that lives as long as one scene and is shared by its components: the physics world, the
// tween runner, the render list. The scene owns its services and drops them with itself, which is how a
// reload forgets every registration of the old scene.

namespace eng {

class SceneService {
  public:
    virtual ~SceneService() = default;
    // Called once per frame after the deferred routines have resumed (tweens advance here).
    virtual void advance() {}
};

}  // namespace eng
