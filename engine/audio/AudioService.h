#pragma once
// The scene's link to the audio device: opens it for the engine (silent when headless) and tells it
// each frame how much game time has passed. Sound sources make it on their first use.

#include "engine/scene/SceneService.h"

namespace eng {

class Scene;

class AudioService : public SceneService {
  public:
    explicit AudioService(Scene& scene);
    void advance() override;

  private:
    Scene& scene_;
};

}  // namespace eng
