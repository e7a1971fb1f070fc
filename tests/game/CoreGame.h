#pragma once
// A headless engine for the game's core: its content folder holds the small scenes under
// tests/fixtures/core (a "Hub" node with the hub and the store, a game flow controller, and a recorder
// of hub events), so a reload of the main scene loads them again.

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "TestEngine.h"
#include "app/GameComponents.h"
#include "core/Hub.h"
#include "engine/platform/DataDirectory.h"

namespace game {

// Writes down the hub events the flow controller announces, with their integer payloads.
class HubRecorder : public eng::ComponentOf<HubRecorder> {
  public:
    static constexpr const char* kTypeName = "HubRecorder";
    static inline std::vector<std::string> heard;

    void start() override {
        for (HubEvent e :
             {HubEvent::StartLevel, HubEvent::MoneyUpdate, HubEvent::NoPlayer, HubEvent::LevelAbandoned})
            Hub::on(e, eng::Callback<const std::any&>::guarded(this, [e](const std::any& payload) {
                        std::string entry = hubEventName(e);
                        if (auto* number = std::any_cast<int>(&payload))
                            entry += " " + std::to_string(*number);
                        heard.push_back(entry);
                    }));
    }
};

class CoreGame {
  public:
    explicit CoreGame(std::string dataDir = eng::TestEngine::makeTempDir()) {
        eng::EngineConfig config;
        config.fixedDelta = 0.1;
        config.contentDir = COREBREAKER_FIXTURES_DIR "/core";
        config.dataDir = std::move(dataDir);
        auto registry = gameComponentRegistry();
        registry.add<HubRecorder>();
        engine_ = std::make_unique<eng::Engine>(config, std::move(registry));
        eng::Log::clear();
        HubRecorder::heard.clear();
    }

    eng::Engine& engine() { return *engine_; }
    eng::Scene& scene() { return engine_->scene(); }
    void load(const std::string& scene = "Main") { engine_->loadSceneNow(scene); }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine_->step();
    }
    const std::string& dataDir() const { return engine_->dataDirectory().path(); }
    // What the store has saved so far, on disk.
    void flushSaves() const { engine_->saveWriter().flush(); }
    std::string saveFile(const char* name) const {
        flushSaves();
        return eng::DataDirectory::readAllText(dataDir() + name).value_or("<missing>");
    }
    // Written over what the store saved, as something outside the game would.
    void writeSaveFile(const char* name, const std::string& text) const {
        flushSaves();
        eng::DataDirectory::writeAllText(dataDir() + name, text);
    }
    void deleteSaveFile(const char* name) const {
        flushSaves();
        eng::DataDirectory::removeFile(dataDir() + name);
    }

  private:
    std::unique_ptr<eng::Engine> engine_;
};

}  // namespace game
