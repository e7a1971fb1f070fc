// The showroom scene keeps what it is for: every mesh kind, a thousand-prism field, world text and a
// running effect, all within the draw-call budget.
#include <gtest/gtest.h>

#include <set>

#include "TestEngine.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderCollector.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/TextMesh.h"

namespace eng {
namespace {

TEST(RenderShowroomTest, ShowsEverythingWithinTenDrawCalls) {
    ComponentRegistry registry;
    // The engine is given this registry when it is built, so the component types are registered
    // first.
    registerEngineComponents(registry);
    TestEngine test(1.0 / 60.0, registry);
    test.engine().loadSceneNow("Showroom");
    // Sixty frames of 1/60 s let one second pass, which gives the effect time to have particles in
    // flight.
    test.step(60);

    RenderRegistry& items = test.scene().service<RenderRegistry>();
    std::set<std::string> kinds;
    // Collects the distinct kinds in use; a set, because the field repeats the same prism many
    // times.
    for (MeshRenderer* renderer : items.meshes)
        kinds.insert(renderer->mesh.kind);
    for (const char* kind : {"hexPrism", "pentaPrism", "hexFrustum", "pentaFrustum", "box", "cylinder",
                             "cone", "sphere", "capsule", "quad"})
        EXPECT_TRUE(kinds.count(kind)) << kind;
    ASSERT_FALSE(items.texts.empty());
    // Stops the test here if there is no effect, since front() on an empty list is undefined.
    ASSERT_FALSE(items.particles.empty());
    EXPECT_GT(items.particles.front()->particleCount(), 0u);

    RenderCollector collector(test.engine().content().root());
    const RenderFrame& frame = collector.collect(test.scene(), {1080, 1920});
    size_t largestBatch = 0;
    for (const MeshBatch* batch : frame.opaque)
        largestBatch = std::max(largestBatch, batch->instances.size());
    // The field must land in a single batch, as separate draws would break the budget below.
    EXPECT_GE(largestBatch, 1000u);
    EXPECT_LE(frame.stats.drawCalls, 10);
    // The message after << is evaluated only on failure, so front() is not reached while the log
    // is empty.
    EXPECT_TRUE(Log::lines().empty()) << Log::lines().front().text;
}

}  // namespace
}  // namespace eng
