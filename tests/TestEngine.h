#pragma once
// A headless engine on the virtual clock for tests: an empty scene, steps on demand.

#include <memory>

#include "engine/platform/Log.h"
#include "engine/scene/Engine.h"

namespace eng {

class TestEngine {
  public:
    explicit TestEngine(double dt = 1.0 / 60.0, ComponentRegistry registry = {}) {
        EngineConfig config;
        config.fixedDelta = dt;
        config.dataDir = makeTempDir();
        engine_ = std::make_unique<Engine>(config, std::move(registry));
        Log::clear();
    }

    Engine& engine() { return *engine_; }
    Scene& scene() { return engine_->scene(); }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine_->step();
    }
    const std::string& dataDir() { return engine_->dataDirectory().path(); }

    static std::string makeTempDir();

  private:
    std::unique_ptr<Engine> engine_;
};

}  // namespace eng
