#pragma once
// How much digging each level of the list asks: its planet built alone in a scene (with the hub's
// resource placer, as in the main scene), then the blocks that must go before the core can be dug, from
// the spot where the miner starts and from the best spot of the surface. Shared by the level_work tool,
// which prints the table, and the test that keeps the levels ramping.

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/GameComponents.h"
#include "core/Hub.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Node.h"
#include "mining/Block.h"
#include "planet/CoreShaft.h"
#include "planet/LevelLoader.h"
#include "planet/PlanetCreator.h"
#include "planet/ResourceCreator.h"

namespace game {

struct LevelWork {
    std::string planet;
    int shells = 0;
    int blocks = 0;
    // Blocks to remove from the miner's start spot, and from the best block of the outer shell.
    int fromStart = 0;
    int fromBest = 0;
    // How many of the blocks right under the start spot, one per shell, are pentagons.
    int pentagonsUnderStart = 0;
};

class LevelWorkSurvey {
  public:
    // The miner's pivot is unturned in the main scene: it starts on the planet's up axis.
    static constexpr eng::Vec3 kStartSpot{0.0f, 1.0f, 0.0f};

    explicit LevelWorkSurvey(const std::string& dataDir) {
        eng::EngineConfig config;
        config.fixedDelta = 1.0 / 60.0;
        config.dataDir = dataDir;
        engine_ = std::make_unique<eng::Engine>(config, gameComponentRegistry());
        levels_ = engine_->content()
                      .loadTemplate("levels/LevelLoader")
                      .root()
                      ->getComponent<LevelLoader>()
                      ->levelData;
        for (ResourceType type : {ResourceType::Gold, ResourceType::Blue, ResourceType::Purple})
            resources_.push_back(
                {type, engine_->content().loadTemplate(std::string("resources/") + resourceTypeName(type))});
    }

    size_t levelCount() const { return levels_.size(); }

    // The best spot asks a shaft for every block of the outer shell: leave it out where it is not needed.
    LevelWork survey(size_t level, bool withBestSpot = true) {
        eng::Scene& scene = engine_->resetScene("LevelWork");
        auto hub = scene.createNode("Hub");
        hub->addComponent<Hub>();
        hub->addComponent<ResourceCreator>().resources = resources_;
        auto planetNode = scene.instantiate(levels_[level].planet);
        engine_->step();
        PlanetCreator& planet = *planetNode->getComponent<PlanetCreator>();

        LevelWork work;
        work.planet = levels_[level].planet.name();
        work.shells = static_cast<int>(planet.layers().size());
        std::vector<Block*> all;
        planetNode->getComponentsInChildren(all);
        work.blocks = static_cast<int>(all.size());
        work.fromStart = static_cast<int>(CoreShaft::blocksToRemove(scene, kStartSpot).size());
        work.fromBest = withBestSpot ? std::numeric_limits<int>::max() : work.fromStart;
        for (Block* block : withBestSpot ? outerShell(planet) : std::vector<Block*>{})
            work.fromBest =
                std::min(work.fromBest,
                         static_cast<int>(CoreShaft::blocksToRemove(scene, block->node().position()).size()));
        work.pentagonsUnderStart = pentagonsUnder(scene, kStartSpot);
        return work;
    }

  private:
    static std::vector<Block*> outerShell(PlanetCreator& planet) {
        std::vector<Block*> blocks;
        if (!planet.layers().empty() && planet.layers().front())
            planet.layers().front()->getComponentsInChildren(blocks);
        return blocks;
    }

    // A thin shaft finds the one block of each shell under the spot.
    static int pentagonsUnder(eng::Scene& scene, const eng::Vec3& spot) {
        int pentagons = 0;
        for (Block* block : CoreShaft::blocksToRemove(scene, spot, 0.01f))
            pentagons += block->isPenta &&
                         glm::length(glm::cross(glm::normalize(block->node().position()), spot)) < 0.05f;
        return pentagons;
    }

    std::unique_ptr<eng::Engine> engine_;
    std::vector<LevelData> levels_;
    std::vector<ResourcesData> resources_;
};

}  // namespace game
