// The game core's hot paths: a hub emission (every gameplay event goes through one) and a store change
// (every coin change stages the five save files on the frame), with the write of a save set beside it
// (the save writer's thread does that, off the frame).

#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/GameComponents.h"
#include "core/DataHandler.h"
#include "core/Hub.h"
#include "core/SaveFileFormat.h"
#include "engine/platform/Log.h"
#include "engine/scene/Engine.h"

namespace game {
namespace {

class Counter : public eng::ComponentOf<Counter> {
  public:
    static constexpr const char* kTypeName = "Counter";
    long long total = 0;
    void hear(const std::any& payload) { total += std::any_cast<int>(payload); }
};

std::string temporaryDataDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "corebreaker-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return "corebreaker-bench";
    return pattern;
}

std::unique_ptr<eng::Engine> makeEngine(const std::string& dataDir) {
    eng::EngineConfig config;
    config.fixedDelta = 1.0 / 60.0;
    config.dataDir = dataDir;
    eng::Log::setKeepLimit(64);
    return std::make_unique<eng::Engine>(config, gameComponentRegistry());
}

DataHandler& addStore(eng::Engine& engine) {
    auto node = std::make_shared<eng::Node>("Hub");
    auto& store = node->addComponent<DataHandler>();
    engine.scene().add(node);
    return store;
}

// MoneyUpdate to a number of listeners, each on its own node, as the HUD, the shop and the price tag are.
void BM_HubEmit(benchmark::State& state) {
    std::string dataDir = temporaryDataDir();
    auto engine = makeEngine(dataDir);
    engine->scene().createNode("Hub")->addComponent<Hub>();
    std::vector<Counter*> counters;
    for (int i = 0; i < state.range(0); ++i) {
        auto& counter = engine->scene().createNode("listener")->addComponent<Counter>();
        Hub::on(HubEvent::MoneyUpdate, HubCallback::bind(&counter, &Counter::hear));
        counters.push_back(&counter);
    }
    int coins = 0;
    for (auto _ : state)
        Hub::emit(HubEvent::MoneyUpdate, ++coins);
    benchmark::DoNotOptimize(counters.empty() ? 0 : counters[0]->total);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    engine.reset();
    std::filesystem::remove_all(dataDir);
}
BENCHMARK(BM_HubEmit)->Arg(1)->Arg(4)->Arg(32);

// SetData(Coins) as the frame pays for it: store, announce, and stage the five files for the writer.
void BM_StoreSetData(benchmark::State& state) {
    std::string dataDir = temporaryDataDir();
    auto engine = makeEngine(dataDir);
    DataHandler& store = addStore(*engine);
    int coins = 0;
    for (auto _ : state)
        store.SetData(DataType::Coins, ++coins);
    engine.reset();
    std::filesystem::remove_all(dataDir);
}
BENCHMARK(BM_StoreSetData)->Unit(benchmark::kMicrosecond);

// One save set on disk, as the save writer's thread writes it: the journal, the five files (each
// synced, then renamed) and the folder synced around them. Waited for here; the frame never waits.
void BM_SaveSetWrite(benchmark::State& state) {
    std::string dataDir = temporaryDataDir();
    auto engine = makeEngine(dataDir);
    DataHandler& store = addStore(*engine);
    int coins = 0;
    for (auto _ : state) {
        store.SetData(DataType::Coins, ++coins);
        engine->saveWriter().flush();
    }
    engine.reset();
    std::filesystem::remove_all(dataDir);
}
BENCHMARK(BM_SaveSetWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

// The text side of a save alone, without the disk: the integer map written and read back.
void BM_SaveFileText(benchmark::State& state) {
    SerializableDictionary<DataType, int> map;
    for (DataType key : {DataType::UniverseSize, DataType::Level, DataType::UniverseLevel, DataType::Coins})
        map.set(key, 140);
    for (auto _ : state) {
        std::string text = SaveFileFormat::write(map);
        benchmark::DoNotOptimize(SaveFileFormat::read<int>(text).size());
    }
}
BENCHMARK(BM_SaveFileText);

}  // namespace
}  // namespace game

BENCHMARK_MAIN();
