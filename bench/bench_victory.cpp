// The frames of the victory against those of play, on the largest planet (level 12: five shells, 1930
// blocks) with the shop's stand resting on it: a second of frames after the core explosion, when every
// block shakes and flies off and the stand flies away, and a second of frames of the planet at rest.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/GameComponents.h"
#include "core/Hub.h"
#include "engine/platform/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Node.h"

namespace game {
namespace {

constexpr int kFrames = 60;

struct Level12WithStand {
    std::string dataDir = (std::filesystem::temp_directory_path() / "corebreaker-bench-victory").string();
    std::unique_ptr<eng::Engine> engine;

    Level12WithStand() {
        eng::EngineConfig config;
        config.fixedDelta = 1.0 / 60.0;
        config.dataDir = dataDir;
        eng::Log::setKeepLimit(64);
        engine = std::make_unique<eng::Engine>(config, gameComponentRegistry());
        eng::Scene& scene = engine->scene();
        scene.instantiate(engine->content().loadTemplate("planets/Planet12"));
        auto stand = scene.instantiate(engine->content().loadTemplate("shop/Shop"));
        // On the outer shell, where the miner starts.
        stand->setPosition({0.0f, 7.6f, 0.0f});
        // The planet's build, the culler's listing and the stand settling.
        for (int frame = 0; frame < 30; ++frame)
            engine->step();
    }
    ~Level12WithStand() {
        engine.reset();
        std::filesystem::remove_all(dataDir);
    }
};

void BM_Level12Frames(benchmark::State& state) {
    bool victory = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto level = std::make_unique<Level12WithStand>();
        if (victory)
            Hub::emit(HubEvent::CoreExplosionBegin);
        state.ResumeTiming();
        for (int frame = 0; frame < kFrames; ++frame)
            level->engine->step();
        state.PauseTiming();
        level.reset();
        state.ResumeTiming();
    }
    state.counters["perFrame"] =
        benchmark::Counter(static_cast<double>(kFrames) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Level12Frames)->ArgName("victory")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace game

BENCHMARK_MAIN();
