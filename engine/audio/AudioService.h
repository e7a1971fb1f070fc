#pragma once
// The scene's link to the audio device: opens it for the engine (silent when headless) and tells it
// each frame how much game time has passed. Sound sources make it on their first use.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/scene/Callback.h"
#include "engine/scene/SceneService.h"

namespace eng {

class Scene;

class AudioService : public SceneService {
  public:
    explicit AudioService(Scene& scene);
    void advance() override;

    // Calls `start` once files have arrived (see LateContent) or sounds have been decoded since, for a
    // loop whose sound is on its way: the music starts when it is there. The callback guards its owner.
    void whenContentArrives(Callback<> start);
    // Has the device decode `file` ahead where it decodes in the background, once the file is there
    // (and again on a device that takes over), one file a frame.
    void prepare(const std::string& file);

  private:
    // Changes whenever a file arrives or a sound has been decoded.
    static uint64_t readiness();
    void prepareOne();

    Scene& scene_;
    std::vector<Callback<>> waiting_;
    uint64_t readinessSeen_ = 0;
    std::vector<std::string> toPrepare_;  // each once, in the order asked
    std::set<std::string> prepared_;      // on the device of `preparedGeneration_`
    uint64_t preparedGeneration_ = 0;
};

}  // namespace eng
