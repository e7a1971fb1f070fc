// The renderer's CPU plan of a level-12 frame (five shells, 1930 blocks) from the gameplay camera, with the
// blocks nothing can see left out and with every block drawn: what the leaving out costs on the CPU, and
// the triangles, instances and draw calls it saves the GPU. The planet whole, and with a shaft dug
// through three shells under the camera (a crater opens the shells below it); and the whole planet
// while the camera drifts round it, as the gameplay camera does following the miner.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/GameComponents.h"
#include "engine/platform/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderCollector.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Node.h"
#include "mining/Block.h"
#include "planet/PlanetCreator.h"

namespace game {
namespace {

// Where the gameplay camera stands over the planet.
const eng::Vec3 kEye{0.0f, 9.42f, -2.8f};

struct Level12 {
    std::string dataDir = (std::filesystem::temp_directory_path() / "corebreaker-bench-culling").string();
    std::unique_ptr<eng::Engine> engine;

    explicit Level12(int shaftDepth) {
        eng::EngineConfig config;
        config.fixedDelta = 1.0 / 60.0;
        config.dataDir = dataDir;
        eng::Log::setKeepLimit(64);
        engine = std::make_unique<eng::Engine>(config, gameComponentRegistry());
        eng::Scene& scene = engine->scene();
        auto planet = scene.instantiate(engine->content().loadTemplate("planets/Planet12"));
        auto camera = scene.createNode("Camera");
        camera->addComponent<eng::Camera>();
        camera->setPose(kEye, eng::lookRotation(-kEye, eng::kUp));
        // The culler gets to know a few hundred blocks a frame.
        for (int frame = 0; frame < 10; ++frame)
            engine->step();
        const auto& shells = planet->getComponent<PlanetCreator>()->layers();
        for (int index = 0; index < shaftDepth; ++index)
            breakBlocksUnder(*shells[static_cast<size_t>(index)]);
    }
    ~Level12() {
        engine.reset();
        std::filesystem::remove_all(dataDir);
    }

    // The shell's blocks within a miner's width of the line from the centre to the eye.
    static void breakBlocksUnder(eng::Node& shell) {
        std::vector<Block*> blocks;
        shell.getComponentsInChildren(blocks);
        for (Block* block : blocks) {
            eng::Vec3 at = block->node().position();
            float across = glm::length(glm::cross(at, glm::normalize(kEye)));
            if (across < 1.0f && glm::dot(at, kEye) > 0.0f && block->inner)
                block->inner->setActive(false);
        }
    }
};

void BM_PlanLevel12(benchmark::State& state) {
    bool culling = state.range(0) != 0;
    Level12 level(static_cast<int>(state.range(1)));
    eng::RenderCollector collector(level.engine->content().root());
    collector.setCulling(culling);
    collector.collect(level.engine->scene(), {1080, 1920});
    // The gameplay camera drifting round the planet, two hundredths of a unit a frame.
    bool drifting = state.range(2) != 0;
    eng::Node& camera = eng::Camera::main(level.engine->scene())->node();
    float angle = 0.0f;
    for (auto _ : state) {
        if (drifting) {
            angle += 0.02f / glm::length(kEye);
            eng::Vec3 eye = eng::euler(glm::degrees(angle), 0.0f, 0.0f) * kEye;
            camera.setPose(eye, eng::lookRotation(-eye, eng::kUp));
        }
        const eng::RenderFrame& frame = collector.collect(level.engine->scene(), {1080, 1920});
        benchmark::DoNotOptimize(frame.stats.triangles);
    }
    const eng::FrameStats& stats = collector.stats();
    state.counters["drawCalls"] = stats.drawCalls;
    state.counters["instances"] = stats.instances;
    state.counters["triangles"] = stats.triangles;
}
BENCHMARK(BM_PlanLevel12)
    ->ArgNames({"culling", "shaft", "drift"})
    ->Args({0, 0, 0})
    ->Args({1, 0, 0})
    ->Args({0, 3, 0})
    ->Args({1, 3, 0})
    ->Args({0, 0, 1})
    ->Args({1, 0, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace game

BENCHMARK_MAIN();
