// The tween runner's frame cost at the game's peak: the core explosion moves and shakes every block of
// a planet at once (about 3000 position tweens and as many rotation shakes), a load the capacity hint
// of 2500 tweens was sized for.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "engine/platform/Log.h"
#include "engine/scene/Engine.h"
#include "engine/tween/Tweens.h"

namespace {

using namespace eng;

std::string temporaryDataDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "corebreaker-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return "corebreaker-bench";
    return pattern;
}

// One frame of tween steps over `count` blocks, each with a long position tween and a rotation shake
// that is restarted whenever it ends (as the blocks' shake routine does every tenth of a second).
void TweenFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::string dataDir = temporaryDataDir();
    EngineConfig config;
    config.fixedDelta = 1.0 / 60.0;
    config.dataDir = dataDir;
    Log::setKeepLimit(64);
    Engine engine(config, ComponentRegistry{});
    Scene& scene = engine.scene();
    Tweens& tweens = scene.service<Tweens>();
    std::vector<std::shared_ptr<Node>> blocks;
    std::vector<TweenHandle> shakes(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        auto block = scene.createNode("block");
        block->setPosition({static_cast<float>(i % 50), static_cast<float>(i / 50), 5.0f});
        tweens.move(*block, block->position() * 1.1f, 1e6f).ease(Ease::InQuad);
        blocks.push_back(block);
    }
    for (auto _ : state) {
        for (int i = 0; i < count; ++i)
            if (!shakes[static_cast<size_t>(i)].isActive())
                shakes[static_cast<size_t>(i)] =
                    tweens.shakeRotation(*blocks[static_cast<size_t>(i)], 0.1f, 2.0f, 10, 90.0f, false);
        engine.step();
    }
    state.SetItemsProcessed(state.iterations() * count * 2);
    std::filesystem::remove_all(dataDir);
}
BENCHMARK(TweenFrame)->Arg(500)->Arg(3000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
