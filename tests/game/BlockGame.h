#pragma once
// A headless engine on the game's own content (the block, core, price tag and core base templates), with
// a "Hub" node carrying the event hub and a fresh store, and a recorder of the hub events that blocks,
// tags and planets send.

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "TestEngine.h"
#include "app/GameComponents.h"
#include "core/DataHandler.h"
#include "core/GameHandler.h"
#include "core/Hub.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "mining/Block.h"
#include "mining/DrillOrder.h"
#include "mining/DynamiteOrder.h"

namespace game {

class BlockGame {
  public:
    struct Heard {
        HubEvent event;
        std::any payload;
    };

    explicit BlockGame(double dt = 1.0 / 60.0) {
        eng::EngineConfig config;
        config.fixedDelta = dt;
        config.dataDir = eng::TestEngine::makeTempDir();
        engine_ = std::make_unique<eng::Engine>(config, gameComponentRegistry());
        auto hub = scene().createNode("Hub");
        hub->addComponent<Hub>();
        auto& store = hub->addComponent<DataHandler>();
        store.resetData = true;
        for (HubEvent e : {HubEvent::ThrowDynamite, HubEvent::CreateDrill, HubEvent::MoneyUpdate,
                           HubEvent::CoreExplosionBegin})
            Hub::on(e, HubCallback::function([this, e](const std::any& payload) {
                        heard.push_back({e, payload});
                    }));
        eng::Log::clear();
        GameHandler::UseDynamite = true;
    }
    ~BlockGame() { GameHandler::UseDynamite = true; }

    eng::Engine& engine() { return *engine_; }
    eng::Scene& scene() { return engine_->scene(); }
    DataHandler& store() { return *scene().find("Hub")->getComponent<DataHandler>(); }
    double time() const { return engine_->clock().time(); }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine_->step();
    }
    // Steps until `seconds` of game time have passed since `since`.
    void stepUntil(double since, double seconds) {
        while (time() < since + seconds - 1e-9)
            engine_->step();
    }

    // A clone of the template `name` at a world pose; started after the next step.
    eng::Node& spawn(const std::string& name, const eng::Vec3& position = eng::Vec3(0.0f),
                     const eng::Quat& rotation = eng::kIdentity) {
        auto node = scene().instantiate(engine_->content().loadTemplate(name), position, rotation);
        return *node;
    }
    // A block of the template `name` standing at `distance` from the origin along +z, forward outwards.
    Block& spawnBlock(const std::string& name = "blocks/HexGrass", float distance = 5.0f) {
        return *spawn(name, {0.0f, 0.0f, distance}).getComponent<Block>();
    }

    int count(HubEvent e) const {
        int n = 0;
        for (const Heard& h : heard)
            n += h.event == e ? 1 : 0;
        return n;
    }
    const Heard* last(HubEvent e) const {
        for (auto it = heard.rbegin(); it != heard.rend(); ++it)
            if (it->event == e)
                return &*it;
        return nullptr;
    }

    std::vector<Heard> heard;

  private:
    std::unique_ptr<eng::Engine> engine_;
};

}  // namespace game
