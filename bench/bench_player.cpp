// The miner's frame cost on a real planet (two shells of 122 blocks, the showcase scene): one drag move
// (three step-ray pairs and resolutions) and one frame step (the fall rays and a resolution), each
// resolution a capsule overlap plus a penetration query per block it finds.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/GameComponents.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Log.h"
#include "engine/scene/Engine.h"
#include "mining/Player.h"

namespace game {
namespace {

constexpr int kSettleFrames = 90;
// Walking into a wall climbs it; the miner is put back at the foot of the wall this often.
constexpr int kClimbFrames = 16;

std::string temporaryDataDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "corebreaker-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return "corebreaker-bench";
    return pattern;
}

class MinerOnPlanet {
  public:
    MinerOnPlanet() : dataDir_(temporaryDataDir()) {
        eng::EngineConfig config;
        config.fixedDelta = 1.0 / 60.0;
        config.dataDir = dataDir_;
        eng::Log::setKeepLimit(64);
        engine_ = std::make_unique<eng::Engine>(config, gameComponentRegistry());
        engine_->loadSceneNow("MinerShowcase");
        step(kSettleFrames);
        player_ = engine_->scene().find("Miner")->getComponent<Player>();
    }
    ~MinerOnPlanet() {
        engine_.reset();
        std::filesystem::remove_all(dataDir_);
    }

    Player& player() { return *player_; }
    void step(int frames) {
        for (int i = 0; i < frames; ++i)
            engine_->step();
    }

    // Digs out the block under the miner's feet and lets the miner drop into the hole.
    void digHoleUnderMiner() {
        eng::Node& body = *player_->body;
        auto hit = engine_->scene().service<eng::PhysicsWorld>().raycast(
            body.transformPoint(eng::Vec3(0.0f, 0.5f, 0.0f)), -body.up(), 2.0f,
            eng::PhysicsWorld::layerMask({"Target"}));
        if (!hit)
            return;
        eng::Node* block = hit->collider->node().parent()->parent();
        engine_->scene().removeNow(*block);
        step(kSettleFrames);
    }

  private:
    std::string dataDir_;
    std::unique_ptr<eng::Engine> engine_;
    Player* player_ = nullptr;
};

void BM_PlayerFrameWalkingOverThePlanet(benchmark::State& state) {
    MinerOnPlanet world;
    Player& player = world.player();
    for (auto _ : state) {
        player.Move(eng::Vec2(1.0f, 0.0f));
        player.update();
    }
    benchmark::DoNotOptimize(player.body->position());
}
BENCHMARK(BM_PlayerFrameWalkingOverThePlanet)->Unit(benchmark::kMicrosecond);

void BM_PlayerFrameWalkingIntoAWall(benchmark::State& state) {
    MinerOnPlanet world;
    world.digHoleUnderMiner();
    Player& player = world.player();
    eng::Node& pivot = player.node();
    eng::Node& body = *player.body;
    const eng::Quat footRotation = pivot.rotation();
    const eng::Vec3 footPosition = body.localPosition();
    int frame = 0;
    for (auto _ : state) {
        if (++frame % kClimbFrames == 0) {
            pivot.setRotation(footRotation);
            body.setLocalPosition(footPosition);
        }
        player.Move(eng::Vec2(1.0f, 0.0f));
        player.update();
    }
    benchmark::DoNotOptimize(body.position());
}
BENCHMARK(BM_PlayerFrameWalkingIntoAWall)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace game

BENCHMARK_MAIN();
