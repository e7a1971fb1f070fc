// The planet of every level, as the game plays it: the frame in which the level's planet is cloned and
// builds all its shells (it must fit in one 60 Hz frame, 16.7 ms, for the largest), and the frame a tenth
// of a second later in which the resource piles are placed (the first collision query after the build
// brings every moved block shape up to date), and the teardown of the scene that holds the planet.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/GameComponents.h"
#include "core/Hub.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Log.h"
#include "engine/scene/Engine.h"
#include "planet/LevelLoader.h"
#include "planet/ResourceCreator.h"

namespace game {
namespace {

constexpr const char* kLevelList = "levels/LevelLoader";

std::string temporaryDataDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "corebreaker-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return "corebreaker-bench";
    return pattern;
}

struct Bench {
    std::string dataDir = temporaryDataDir();
    std::unique_ptr<eng::Engine> engine;
    std::vector<LevelData> levels;
    std::vector<ResourcesData> resources;

    Bench() {
        eng::EngineConfig config;
        config.fixedDelta = 1.0 / 60.0;
        config.dataDir = dataDir;
        eng::Log::setKeepLimit(64);
        engine = std::make_unique<eng::Engine>(config, gameComponentRegistry());
        levels = engine->content().loadTemplate(kLevelList).root()->getComponent<LevelLoader>()->levelData;
        for (ResourceType type : {ResourceType::Gold, ResourceType::Blue, ResourceType::Purple})
            resources.push_back(
                {type, engine->content().loadTemplate(std::string("resources/") + resourceTypeName(type))});
    }
    ~Bench() {
        engine.reset();
        std::filesystem::remove_all(dataDir);
    }

    // An empty scene with the hub and the resource placer, as the main scene has them.
    eng::Scene& freshScene() {
        eng::Scene& scene = engine->resetScene("PlanetBench");
        auto hub = scene.createNode("Hub");
        hub->addComponent<Hub>();
        hub->addComponent<ResourceCreator>().resources = resources;
        // The main scene's miner and shop stand have made the collision world before the planet builds.
        scene.service<eng::PhysicsWorld>();
        return scene;
    }
};

Bench& bench() {
    static Bench instance;
    return instance;
}

void BM_BuildPlanet(benchmark::State& state, size_t level) {
    Bench& b = bench();
    size_t blocks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        eng::Scene& scene = b.freshScene();
        state.ResumeTiming();
        auto planet = scene.instantiate(b.levels[level].planet);
        b.engine->step();
        state.PauseTiming();
        blocks = 0;
        for (const auto& layer : planet->getComponent<PlanetCreator>()->layers())
            blocks += layer ? layer->childCount() : 0;
        state.ResumeTiming();
    }
    state.counters["blocks"] = static_cast<double>(blocks);
}

// Leaving the level: the scene that holds the built planet goes away, as at every reload.
void BM_TearDownPlanet(benchmark::State& state, size_t level) {
    Bench& b = bench();
    for (auto _ : state) {
        state.PauseTiming();
        eng::Scene& scene = b.freshScene();
        scene.instantiate(b.levels[level].planet);
        b.engine->step();
        state.ResumeTiming();
        b.engine->resetScene("Empty");
    }
}

void BM_PlaceResources(benchmark::State& state, size_t level) {
    Bench& b = bench();
    for (auto _ : state) {
        state.PauseTiming();
        eng::Scene& scene = b.freshScene();
        scene.instantiate(b.levels[level].planet);
        // The build frame, then the frames of the tenth of a second before the placement.
        for (int frame = 0; frame < 6; ++frame)
            b.engine->step();
        state.ResumeTiming();
        b.engine->step();
    }
}

}  // namespace
}  // namespace game

int main(int argc, char** argv) {
    const auto& levels = game::bench().levels;
    // Few iterations: every one builds and tears down a whole planet outside the timed part.
    auto add = [](const std::string& name, auto function, size_t level) {
        benchmark::RegisterBenchmark(name.c_str(), function, level)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(6)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    };
    for (size_t i = 0; i < levels.size(); ++i) {
        const std::string name = levels[i].planet.name();
        add("BM_BuildPlanet/" + name, game::BM_BuildPlanet, i);
        add("BM_PlaceResources/" + name, game::BM_PlaceResources, i);
        add("BM_TearDownPlanet/" + name, game::BM_TearDownPlanet, i);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
