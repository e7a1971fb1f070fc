// The planet of every level, as the game plays it: the frame in which the level's planet is cloned and
// builds all its shells (it must fit in one 60 Hz frame, 16.7 ms, for the largest), and the frame a tenth
// of a second later in which the resource piles are placed (the first collision query after the build
// brings every moved block shape up to date), and the teardown of the scene that holds the planet.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/GameComponents.h"
#include "core/Hub.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Log.h"
#include "engine/scene/Clone.h"
#include "engine/scene/Engine.h"
#include "engine/time/WallClock.h"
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
        blocks = planet->getComponent<PlanetCreator>()->blockCount();
        state.ResumeTiming();
    }
    state.counters["blocks"] = static_cast<double>(blocks);
}

// The same frame with its starts in the smallest pieces a host can ask for (a browser's page hands the
// thread back between them): the whole frame's time, how many pieces, and the longest piece, which is
// what a slow phone's longest task grows from (about 8 times this there).
void BM_BuildPlanetInPieces(benchmark::State& state, size_t level) {
    Bench& b = bench();
    double longest = 0.0;
    int pieces = 0;
    for (auto _ : state) {
        state.PauseTiming();
        eng::Scene& scene = b.freshScene();
        state.ResumeTiming();
        scene.instantiate(b.levels[level].planet);
        pieces = 0;
        for (bool done = false; !done; ++pieces) {
            const double started = eng::wallSeconds();
            done = b.engine->stepFor(0.0);
            longest = std::max(longest, eng::wallSeconds() - started);
        }
    }
    state.counters["pieces"] = pieces;
    state.counters["longest_ms"] = longest * 1000.0;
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

// Larger planets than any level's: level 12's planet with more shells of its outer layout laid over it,
// each 10 % further out, until the planet has at least `blocks` blocks.
struct ScalePlanet {
    std::shared_ptr<eng::Node> source;
    size_t blocks = 0;
};

ScalePlanet scalePlanet(size_t atLeast) {
    Bench& b = bench();
    ScalePlanet made;
    made.source = eng::cloneTree(*b.levels.back().planet.root());
    auto& shells = made.source->getComponent<PlanetCreator>()->layerDatas;
    const LayerData outer = shells.front();
    for (float reach = 1.1f;; reach *= 1.1f) {
        eng::Scene& scene = b.freshScene();
        auto planet = scene.instantiate(*made.source);
        b.engine->step();
        made.blocks = planet->getComponent<PlanetCreator>()->blockCount();
        if (made.blocks >= atLeast || shells.size() > 64)
            return made;
        LayerData shell = outer;
        shell.surfaceScale *= reach;
        shell.blockScale *= reach;
        shell.pentaScale *= reach;
        shells.insert(shells.begin(), shell);
    }
}

// Planets of a given shell list, built from level 12's: its shells without the outer one (1,118 blocks), and
// four shells of its outer layout at the radii of its four outer shells (3,248 blocks).
ScalePlanet shellPlanet(const std::function<void(std::vector<LayerData>&)>& reshape) {
    Bench& b = bench();
    ScalePlanet made;
    made.source = eng::cloneTree(*b.levels.back().planet.root());
    reshape(made.source->getComponent<PlanetCreator>()->layerDatas);
    eng::Scene& scene = b.freshScene();
    auto planet = scene.instantiate(*made.source);
    b.engine->step();
    made.blocks = planet->getComponent<PlanetCreator>()->blockCount();
    return made;
}

enum : size_t { kWithoutOuterShell = 1000, kFourOuterShells = 3248 };

ScalePlanet makeScalePlanet(size_t atLeast) {
    if (atLeast == kWithoutOuterShell)
        return shellPlanet([](std::vector<LayerData>& shells) { shells.erase(shells.begin()); });
    if (atLeast == kFourOuterShells)
        return shellPlanet([](std::vector<LayerData>& shells) {
            shells.resize(4);
            for (LayerData& shell : shells)
                shell.pattern = shells.front().pattern;
        });
    return scalePlanet(atLeast);
}

const ScalePlanet& scalePlanetOf(size_t atLeast) {
    static std::map<size_t, ScalePlanet> made;
    auto found = made.find(atLeast);
    if (found == made.end())
        found = made.emplace(atLeast, makeScalePlanet(atLeast)).first;
    return found->second;
}

void BM_BuildScalePlanet(benchmark::State& state, size_t atLeast) {
    Bench& b = bench();
    const ScalePlanet& planet = scalePlanetOf(atLeast);
    for (auto _ : state) {
        state.PauseTiming();
        eng::Scene& scene = b.freshScene();
        state.ResumeTiming();
        scene.instantiate(*planet.source);
        b.engine->step();
    }
    state.counters["blocks"] = static_cast<double>(planet.blocks);
}

void BM_TearDownScalePlanet(benchmark::State& state, size_t atLeast) {
    Bench& b = bench();
    const ScalePlanet& planet = scalePlanetOf(atLeast);
    for (auto _ : state) {
        state.PauseTiming();
        eng::Scene& scene = b.freshScene();
        scene.instantiate(*planet.source);
        b.engine->step();
        state.ResumeTiming();
        b.engine->resetScene("Empty");
    }
    state.counters["blocks"] = static_cast<double>(planet.blocks);
}

// A frame of the built planet with nothing happening, and a collision query after one block moved:
// what every frame pays for the planet's size alone.
void BM_IdleFrameScalePlanet(benchmark::State& state, size_t atLeast) {
    Bench& b = bench();
    const ScalePlanet& planet = scalePlanetOf(atLeast);
    eng::Scene& scene = b.freshScene();
    auto built = scene.instantiate(*planet.source);
    for (int frame = 0; frame < 10; ++frame)
        b.engine->step();
    for (auto _ : state)
        b.engine->step();
    state.counters["blocks"] = static_cast<double>(planet.blocks);
}

void BM_QueryAfterOneBlockMovedScalePlanet(benchmark::State& state, size_t atLeast) {
    Bench& b = bench();
    const ScalePlanet& planet = scalePlanetOf(atLeast);
    eng::Scene& scene = b.freshScene();
    auto built = scene.instantiate(*planet.source);
    b.engine->step();
    eng::Node* block = built->getComponent<PlanetCreator>()->layers().front()->child(0);
    auto& world = scene.service<eng::PhysicsWorld>();
    eng::Vec3 home = block->localPosition();
    float lift = 0.0f;
    for (auto _ : state) {
        lift = lift > 0.0f ? 0.0f : 0.01f;
        block->setLocalPosition(home + eng::Vec3(0.0f, lift, 0.0f));
        benchmark::DoNotOptimize(
            world.raycast(eng::Vec3(0.0f, 20.0f, 0.0f), eng::Vec3(0.0f, -1.0f, 0.0f), 40.0f));
    }
    state.counters["blocks"] = static_cast<double>(planet.blocks);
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
        add("BM_BuildPlanetInPieces/" + name, game::BM_BuildPlanetInPieces, i);
        add("BM_PlaceResources/" + name, game::BM_PlaceResources, i);
        add("BM_TearDownPlanet/" + name, game::BM_TearDownPlanet, i);
    }
    for (size_t blocks : {size_t{game::kWithoutOuterShell}, size_t{game::kFourOuterShells}}) {
        const std::string size = std::to_string(blocks);
        add("BM_BuildPlanet/Shells" + size, game::BM_BuildScalePlanet, blocks);
        add("BM_TearDownPlanet/Shells" + size, game::BM_TearDownScalePlanet, blocks);
    }
    for (size_t blocks : {size_t{5000}, size_t{10000}}) {
        const std::string size = std::to_string(blocks);
        add("BM_BuildPlanet/Shells" + size, game::BM_BuildScalePlanet, blocks);
        add("BM_TearDownPlanet/Shells" + size, game::BM_TearDownScalePlanet, blocks);
        benchmark::RegisterBenchmark(("BM_IdleFrame/Shells" + size).c_str(), game::BM_IdleFrameScalePlanet,
                                     blocks)
            ->Unit(benchmark::kMicrosecond)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark(("BM_QueryAfterOneBlockMoved/Shells" + size).c_str(),
                                     game::BM_QueryAfterOneBlockMovedScalePlanet, blocks)
            ->Unit(benchmark::kMicrosecond)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
