// The renderer's CPU cost per frame for the showroom (a thousand-prism field, every mesh kind, world
// text, particles, a sample overlay): finding what the camera sees, batching it and building the quads.
// No GL: this is the part that runs on the CPU before any upload.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/platform/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Overlay.h"
#include "engine/render/RenderCollector.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Node.h"

namespace eng {
namespace {

std::unique_ptr<Engine> showroom() {
    EngineConfig config;
    config.fixedDelta = 1.0 / 60.0;
    config.dataDir = (std::filesystem::temp_directory_path() / "corebreaker-bench-render").string();
    ComponentRegistry registry;
    registerEngineComponents(registry);
    Log::setKeepLimit(64);
    auto engine = std::make_unique<Engine>(config, registry);
    engine->loadSceneNow("Showroom");
    // Particles in flight and the first frame's lazy work done.
    for (int i = 0; i < 60; ++i)
        engine->step();
    return engine;
}

// A HUD's worth of overlay: a few buttons with labels and a money counter.
void fillOverlay(Scene& scene) {
    auto& overlay = scene.service<Overlay>();
    overlay.clear();
    for (int i = 0; i < 6; ++i) {
        OverlayItem button;
        button.min = {40.0f + 170.0f * static_cast<float>(i % 3), 60.0f + 150.0f * static_cast<float>(i / 3)};
        button.max = button.min + Vec2(150, 110);
        button.cornerRadius = 24;
        overlay.add(button);
        OverlayItem label = button;
        label.kind = OverlayItem::Kind::Text;
        label.text = "Button " + std::to_string(i);
        label.fontSize = 40;
        label.outlineWidth = 3;
        label.outlineColor = {0, 0, 0, 1};
        overlay.add(label);
    }
}

void BM_ShowroomCollectAndBatch(benchmark::State& state) {
    auto engine = showroom();
    fillOverlay(engine->scene());
    RenderCollector collector(engine->content().root());
    collector.collect(engine->scene(), {1080, 1920});
    for (auto _ : state) {
        const RenderFrame& frame = collector.collect(engine->scene(), {1080, 1920});
        benchmark::DoNotOptimize(frame.stats.triangles);
    }
    const FrameStats& stats = collector.stats();
    state.counters["drawCalls"] = stats.drawCalls;
    state.counters["instances"] = stats.instances;
    state.counters["triangles"] = stats.triangles;
}
BENCHMARK(BM_ShowroomCollectAndBatch)->Unit(benchmark::kMicrosecond);

// The same while every block moves each frame (world matrices are refreshed, as when the planet turns).
void BM_ShowroomCollectWhileTheFieldMoves(benchmark::State& state) {
    auto engine = showroom();
    RenderCollector collector(engine->content().root());
    Node* field = engine->scene().find("Block Field");
    float angle = 0.0f;
    for (auto _ : state) {
        angle += 0.5f;
        field->setLocalRotation(euler(0, angle, 0));
        const RenderFrame& frame = collector.collect(engine->scene(), {1080, 1920});
        benchmark::DoNotOptimize(frame.stats.triangles);
    }
    state.counters["instances"] = collector.stats().instances;
}
BENCHMARK(BM_ShowroomCollectWhileTheFieldMoves)->Unit(benchmark::kMicrosecond);

// The same while the row of single meshes (drawn merged) turns each frame, as the miner's parts do while
// he walks.
void BM_ShowroomCollectWhileTheMergedMeshesMove(benchmark::State& state) {
    auto engine = showroom();
    RenderCollector collector(engine->content().root());
    Node* kinds = engine->scene().find("Mesh Kinds");
    float angle = 0.0f;
    for (auto _ : state) {
        angle += 0.5f;
        kinds->setLocalRotation(euler(0, angle, 0));
        const RenderFrame& frame = collector.collect(engine->scene(), {1080, 1920});
        benchmark::DoNotOptimize(frame.stats.triangles);
    }
    state.counters["merged"] = static_cast<double>(collector.frame().merged.size());
}
BENCHMARK(BM_ShowroomCollectWhileTheMergedMeshesMove)->Unit(benchmark::kMicrosecond);

// A rig of 60 single meshes of some 16,000 corners in all, as many as the miner and the shop stand of
// the first level, turning each frame: its parts are merged.
void BM_ShowroomCollectWhileARigOfSixtyPartsMoves(benchmark::State& state) {
    auto engine = showroom();
    Scene& scene = engine->scene();
    auto rig = scene.createNode("Rig");
    rig->setLocalPosition({0, 2, 4});
    const char* kinds[] = {"sphere", "capsule", "cylinder", "cone", "box", "hexPrism"};
    for (int i = 0; i < 60; ++i) {
        auto part = scene.createNode("Part", rig.get());
        part->setLocalPosition(
            {0.1f * static_cast<float>(i % 10) - 0.5f, 0.1f * static_cast<float>(i / 10), 0});
        part->setLocalScale(Vec3(0.1f));
        auto& renderer = part->addComponent<MeshRenderer>();
        renderer.mesh.kind = kinds[i % 6];
        renderer.mesh.radius = 0.3f + 0.01f * static_cast<float>(i);  // a mesh of its own
    }
    RenderCollector collector(engine->content().root());
    float angle = 0.0f;
    for (auto _ : state) {
        angle += 0.5f;
        rig->setLocalRotation(euler(0, angle, 0));
        const RenderFrame& frame = collector.collect(scene, {1080, 1920});
        benchmark::DoNotOptimize(frame.stats.triangles);
    }
    size_t corners = 0;
    for (const MergedBatch* merged : collector.frame().merged)
        corners += merged->vertices.size();
    state.counters["merged"] = static_cast<double>(collector.frame().merged.size());
    state.counters["corners"] = static_cast<double>(corners);
}
BENCHMARK(BM_ShowroomCollectWhileARigOfSixtyPartsMoves)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace eng

BENCHMARK_MAIN();
