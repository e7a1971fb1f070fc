#pragma once
// A headless engine whose content folder holds the small planets of tests/fixtures/planet: unit-prism
// blocks with one convex shape each, a core, two resource kinds, five one-shell levels (the first two
// tutorial levels without looping) and scenes that carry the hub, the store and the resource placer.

#include <memory>
#include <string>
#include <vector>

#include "TestEngine.h"
#include "app/GameComponents.h"
#include "core/DataHandler.h"
#include "engine/platform/DataDirectory.h"
#include "engine/scene/Node.h"
#include "mining/Block.h"

namespace game {

class PlanetGame {
  public:
    explicit PlanetGame(std::string dataDir = eng::TestEngine::makeTempDir()) {
        eng::EngineConfig config;
        config.fixedDelta = 1.0 / 60.0;
        config.contentDir = COREBREAKER_FIXTURES_DIR "/planet";
        config.dataDir = std::move(dataDir);
        engine_ = std::make_unique<eng::Engine>(config, gameComponentRegistry());
        eng::Log::clear();
    }

    eng::Engine& engine() { return *engine_; }
    eng::Scene& scene() { return engine_->scene(); }
    void load(const std::string& scene) { engine_->loadSceneNow(scene); }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine_->step();
    }
    // Steps past the resource placement that follows a build by a tenth of a second.
    void stepPastResources() { step(8); }

    // A save set whose integer file holds these values (the other keys at their initial values).
    void storeProgress(int level, int universeLevel = 0, int universeSize = 6) {
        write(DataHandler::kIntFile, "{\"keys\":[3,0,6,1],\"values\":[" + std::to_string(universeSize) + "," +
                                         std::to_string(level) + "," + std::to_string(universeLevel) +
                                         ",0]}");
        write(DataHandler::kFloatFile, R"({"keys":[5],"values":[1]})");
        write(DataHandler::kStringFile, R"({"keys":[],"values":[]})");
        write(DataHandler::kBoolFile, R"({"keys":[4],"values":[true]})");
        write(DataHandler::kVector3File, R"({"keys":[2],"values":[{"x":0,"y":0,"z":0}]})");
    }

    static std::vector<Block*> blocksBelow(const eng::Node& node) {
        std::vector<Block*> blocks;
        node.getComponentsInChildren(blocks);
        return blocks;
    }

  private:
    void write(const char* file, const std::string& text) {
        eng::DataDirectory::writeAllText(engine_->dataDirectory().path() + file, text);
    }

    std::unique_ptr<eng::Engine> engine_;
};

}  // namespace game
