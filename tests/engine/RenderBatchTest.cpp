/*
 * Fills a scene with prisms, text, particles, overlay items and screen images, has a
 * RenderCollector plan a frame of it, and checks the plan on the CPU without drawing. The tests
 * follow one path: build nodes through the fixture, call collect(), then read the batches, quads
 * and counters of the collector's frame. One collector serves a whole test, so what it keeps
 * between frames, such as batch versions and picture slots, can be compared from one collect() to
 * the next. Expected triangle counts and texture ids come from the shared RenderLibrary, so
 * changes to the mesh shapes don't break them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <vector>

#include "TestEngine.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Overlay.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderCollector.h"
#include "engine/render/RenderLibrary.h"
#include "engine/render/ScreenImage.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/Node.h"

namespace eng {
namespace {

// A camera at the origin looking along +z, and a helper that lines up prisms in front of it.
class RenderBatchTest : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture for each test, so a test starts with only this camera in its
    // scene and a collector that has planned nothing.
    RenderBatchTest() {
        auto node = test.scene().createNode("Camera");
        camera = &node->addComponent<Camera>();
        // The field at z = 60 has to lie within this distance and the prism that the culling test
        // puts at z = 2000 beyond it.
        camera->farClip = 1000.0f;
        prism.kind = "hexPrism";
        prism.bevel = 0.05f;
    }

    // The renderer gets its own copy of the description, so a test can change the returned
    // renderer's mesh or material without touching the other prisms or the count from
    // prismTriangles().
    MeshRenderer& addPrism(const Vec3& position, const Vec4& color = Vec4(1.0f)) {
        auto node = test.scene().createNode("Block");
        node->setLocalPosition(position);
        auto& renderer = node->addComponent<MeshRenderer>();
        renderer.mesh = prism;
        renderer.material.color = color;
        return renderer;
    }
    // Lays prisms out in rows of 40, half a unit apart in height. With 1000, the last one (i =
    // 999) has column 39 and row 24, which puts it at x = 19, y = 6. Only the red channel varies,
    // over seven values, so the prisms differ in colour and place but not in mesh or other
    // material settings.
    void addField(int count) {
        for (int i = 0; i < count; ++i)
            addPrism({static_cast<float>(i % 40) - 20.0f, static_cast<float>(i / 40) * 0.5f - 6.0f, 60.0f},
                     Vec4(static_cast<float>(i % 7) / 7.0f, 0.5f, 0.2f, 1.0f));
    }
    // Returns a reference into the collector's frame, so values needed after another collect()
    // must be copied first.
    const FrameStats& collect() { return collector.collect(test.scene(), {1080, 1920}).stats; }
    // Looks up the unmodified fixture prism, so it counts only for prisms whose mesh a test has
    // left alone.
    int prismTriangles() {
        return RenderLibrary::shared().mesh(RenderLibrary::shared().meshId(prism)).triangleCount();
    }

    TestEngine test;
    Camera* camera = nullptr;
    MeshDesc prism;
    RenderCollector collector{COREBREAKER_CONTENT_DIR};
};

TEST_F(RenderBatchTest, ThousandEqualPrismsOfManyColoursAreOneDraw) {
    addField(1000);
    const FrameStats& stats = collect();
    // Must be an ASSERT: the next line indexes the first batch and would read past the end of an
    // empty list.
    ASSERT_EQ(collector.frame().opaque.size(), 1u);
    EXPECT_EQ(collector.frame().opaque[0]->instances.size(), 1000u);
    EXPECT_EQ(stats.drawCalls, 1);
    EXPECT_EQ(stats.instances, 1000);
    EXPECT_EQ(stats.triangles, 1000 * prismTriangles());
}

TEST_F(RenderBatchTest, MeshTextureAndBlendingSplitBatches) {
    // Four groups of ten that differ from the plain prism in one property each: texture, opacity,
    // mesh kind, or nothing. Three groups are opaque and one is transparent, which gives 4 draws
    // and 40 instances.
    for (int i = 0; i < 10; ++i) {
        float x = 0.5f * static_cast<float>(i) - 2.5f;
        addPrism({x, 0, 10}).material.texture = "textures/crate.png";
        addPrism({x, 1, 10}).material.opacity = 0.5f;
        addPrism({x, 2, 10}).mesh.kind = "pentaPrism";
        addPrism({x, 3, 10});
    }
    const FrameStats& stats = collect();
    EXPECT_EQ(collector.frame().opaque.size(), 3u);
    EXPECT_EQ(collector.frame().transparent.size(), 1u);
    // Ten copies are enough for a group to keep an instanced batch of its own; the groups of three
    // in MergedBatchesSplitByRoomAndPicture are merged instead.
    EXPECT_TRUE(collector.frame().merged.empty());
    EXPECT_EQ(stats.drawCalls, 4);
    EXPECT_EQ(stats.instances, 40);
}

TEST_F(RenderBatchTest, RareOpaqueMeshesShareOneDraw) {
    // The hundred equal prisms keep their own instanced draw, so the merged batch should hold only
    // the one-off meshes added below.
    addField(100);
    const char* kinds[] = {"box", "sphere", "cone", "pentaPrism"};
    for (int i = 0; i < 4; ++i) {
        MeshRenderer& single = addPrism({0.5f * static_cast<float>(i), 0, 10});
        single.mesh.kind = kinds[i];
        single.node().setLocalRotation(euler(0, 30.0f * static_cast<float>(i), 0));
    }
    addPrism({-1, 0, 10}).material.texture = "textures/crate.png";
    addPrism({-2, 0, 10}).material.opacity = 0.5f;  // transparent ones stay instanced, sorted
    const FrameStats& stats = collect();
    const RenderFrame& frame = collector.frame();
    ASSERT_EQ(frame.merged.size(), 1u);  // the crate's picture shown by its part alone
    const MergedBatch& merged = *frame.merged[0];
    EXPECT_EQ(merged.instanceCount, 5);
    EXPECT_EQ(merged.textureId, RenderLibrary::shared().textureId("textures/crate.png"));
    // One draw each for the instanced field, the merged batch and the transparent prism. The
    // instances are 100 + 4 + 1 + 1 = 106.
    EXPECT_EQ(stats.drawCalls, 1 + 1 + 1);
    EXPECT_EQ(stats.instances, 106);
    ASSERT_EQ(merged.parts.size(), 5u);
    // Parts come in the order their renderers were added, so the crate prism, added after the four
    // kinds, is part 4, and only its emission.w is 1.
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(merged.parts[i].emission.w, i == 4 ? 1.0f : 0.0f) << "part " << i;

    // The corners are the meshes' own, each naming its part; the part's rows place it: the box (first)
    // at x = 0, z = 10.
    RenderLibrary& library = RenderLibrary::shared();
    MeshDesc box;
    box.kind = "box";
    const MeshData& boxMesh = library.mesh(library.meshId(box));
    // Keeps the loop below from reading past the merged corners.
    ASSERT_GE(merged.vertices.size(), boxMesh.vertices.size());
    for (size_t i = 0; i < boxMesh.vertices.size(); ++i) {
        EXPECT_EQ(merged.vertices[i].position, boxMesh.vertices[i].position);
        // A corner's part number counts from 1 while the parts array counts from 0: the box's
        // corners say 1 and belong to parts[0], and the last corner says 5 for parts[4].
        EXPECT_EQ(merged.vertices[i].part, 1.0f);
    }
    EXPECT_EQ(merged.vertices.back().part, 5.0f);
    // The w of rows 0 and 2 holds the part's x and z translation. The sphere, added with i = 1,
    // therefore has 0.5 in parts[1].
    EXPECT_EQ(merged.parts[0].rows[0].w, 0.0f);
    EXPECT_EQ(merged.parts[0].rows[2].w, 10.0f);
    EXPECT_FLOAT_EQ(merged.parts[1].rows[0].w, 0.5f);
}

// More parts than a draw's uniform holds, and two pictures: each batch keeps within kMaxParts, shows one
// picture at most, and its corners name only its own parts.
TEST_F(RenderBatchTest, MergedBatchesSplitByRoomAndPicture) {
    for (int mesh = 0; mesh < 15; ++mesh)
        for (int copy = 0; copy < 3; ++copy) {
            MeshRenderer& part =
                addPrism({0.3f * static_cast<float>(copy), 0.2f * static_cast<float>(mesh), 10});
            // A different bevel makes each of the 15 descriptions a mesh of its own with only
            // three copies, so all 45 prisms go to merging and none to an instanced batch.
            part.mesh.bevel = 0.01f * static_cast<float>(mesh + 1);
            if (mesh == 3)
                part.material.texture = "textures/crate.png";
            if (mesh == 9)
                part.material.texture = "textures/coin.png";
        }
    collect();
    const RenderFrame& frame = collector.frame();
    EXPECT_TRUE(frame.opaque.empty());
    ASSERT_EQ(frame.merged.size(), 2u);
    int parts = 0;
    for (const MergedBatch* merged : frame.merged) {
        EXPECT_LE(merged->parts.size(), MergedBatch::kMaxParts);
        EXPECT_NE(merged->textureId, 0);
        int pictured = 0;
        for (const MergedPart& part : merged->parts)
            pictured += part.emission.w > 0.0f ? 1 : 0;
        // Each picture belongs to one mesh index, 3 or 9, and so to three copies. Finding three in
        // both batches shows that neither picture was lost or spread over two batches.
        EXPECT_EQ(pictured, 3);
        for (const MergedVertex& v : merged->vertices) {
            EXPECT_GE(v.part, 1.0f);
            EXPECT_LE(v.part, static_cast<float>(merged->parts.size()));
        }
        parts += merged->instanceCount;
    }
    EXPECT_NE(frame.merged[0]->textureId, frame.merged[1]->textureId);
    EXPECT_EQ(parts, 45);
}

// Moved and recoloured, merged meshes keep their corners (the batch's version stays, so the GPU's copy
// does) and only their places change, to what a collector planning the scene afresh makes of them; a
// part that leaves the batch changes its corners.
TEST_F(RenderBatchTest, MergedMeshesThatMoveKeepTheirCorners) {
    MeshRenderer& box = addPrism({0, 0, 10});
    box.mesh.kind = "box";
    MeshRenderer& cone = addPrism({2, 0, 10});
    cone.mesh.kind = "cone";
    MeshRenderer& sphere = addPrism({-2, 0, 10});
    sphere.mesh.kind = "sphere";
    collect();
    // Copied by value, because later collect() calls update the frame this is read from.
    const uint64_t still = collector.frame().merged[0]->version;
    EXPECT_NE(still, 0u);
    // Compares the long-lived collector's frame with that of a new one that has no earlier frame
    // to reuse. A failing ASSERT in here leaves only the lambda, and the test goes on after the
    // call.
    auto expectAsPlannedAfresh = [&] {
        RenderCollector fresh{COREBREAKER_CONTENT_DIR};
        const RenderFrame& expected = fresh.collect(test.scene(), {1080, 1920});
        const RenderFrame& planned = collector.frame();
        ASSERT_EQ(planned.merged.size(), 1u);
        ASSERT_EQ(expected.merged.size(), 1u);
        const MergedBatch& a = *planned.merged[0];
        const MergedBatch& b = *expected.merged[0];
        EXPECT_EQ(a.instanceCount, b.instanceCount);
        EXPECT_EQ(a.indices, b.indices);
        ASSERT_EQ(a.vertices.size(), b.vertices.size());
        // Comparing bytes covers each field of the corners, including ones added later. The size
        // check before it is needed, since the length is taken from the first batch alone.
        EXPECT_EQ(std::memcmp(a.vertices.data(), b.vertices.data(), a.vertices.size() * sizeof(MergedVertex)),
                  0);
        ASSERT_EQ(a.parts.size(), b.parts.size());
        EXPECT_EQ(std::memcmp(a.parts.data(), b.parts.data(), a.parts.size() * sizeof(MergedPart)), 0);
    };
    box.node().setLocalPosition({0, 1, 12});
    cone.material.color = Vec4(0.2f, 0.4f, 0.6f, 1.0f);
    collect();
    EXPECT_EQ(collector.frame().merged[0]->version, still);
    expectAsPlannedAfresh();

    // Box and sphere remain, so there is still one merged batch, but its corners and indices no
    // longer include the cone's.
    cone.node().setActive(false);
    collect();
    EXPECT_NE(collector.frame().merged[0]->version, still);
    expectAsPlannedAfresh();
}

TEST_F(RenderBatchTest, OnlyWhatTheCameraSeesIsCounted) {
    addField(5);
    addPrism({0, 0, -10});                         // behind the camera
    addPrism({0, 0, 2000});                        // beyond the far plane
    addPrism({0, 0, 10}).node().setActive(false);  // switched off
    addPrism({0, 0, 10}).setEnabled(false);
    MeshRenderer& removed = addPrism({0, 0, 10});
    test.scene().removeNow(removed.node());
    addPrism({0, 0, 10}).node().setLocalScale(Vec3(0.0f));  // shrunk to nothing
    // Only the field's five count; the six prisms added after it each drop out for a different
    // reason.
    EXPECT_EQ(collect().instances, 5);

    // With no active camera nothing is planned, not even the five prisms that counted a moment
    // ago.
    camera->node().setActive(false);
    const FrameStats& none = collect();
    EXPECT_EQ(none.instances, 0);
    EXPECT_EQ(none.drawCalls, 0);
}

TEST_F(RenderBatchTest, BackgroundTextParticlesAndOverlayEachCostOneDraw) {
    addField(3);
    camera->gradient = true;
    auto textNode = test.scene().createNode("Title");
    textNode->setLocalPosition({0, 0, 10});
    textNode->addComponent<TextMesh>().text = "Hi there";
    auto sparks = test.scene().createNode("Sparks");
    sparks->setLocalPosition({0, 0, 10});
    auto& particles = sparks->addComponent<ParticleSystem>();
    // With no steady emission the burst at time 0 is the only source, so one step leaves exactly
    // 12 particles to count.
    particles.rate = 0.0f;
    particles.bursts = {{0.0f, 12}};
    test.step();
    ASSERT_EQ(particles.particleCount(), 12u);

    auto& overlay = test.scene().service<Overlay>();
    OverlayItem button;
    button.max = {200, 80};
    button.cornerRadius = 12;
    overlay.add(button);
    OverlayItem label = button;
    label.kind = OverlayItem::Kind::Text;
    label.text = "GO";
    overlay.add(label);

    const FrameStats& stats = collect();
    // Prisms, the gradient, world text with the particles, the overlay.
    EXPECT_EQ(stats.drawCalls, 4);
    int glyphs = 7 + 2;  // "Hi there" without its space, "GO"
    // Each quad is two triangles: 1 for the gradient, 9 glyphs, 12 particles and 1 button make 23
    // quads, or 46 triangles on top of the prisms'.
    EXPECT_EQ(stats.triangles, 3 * prismTriangles() + 2 * (1 + glyphs + 12 + 1));

    // Pictures in the overlay, between plain rectangles, each take a slot of its draw; the picture that
    // finds every slot taken starts another.
    const char* pictures[] = {"textures/coin.png",
                              "textures/crate.png",
                              "textures/cracks.png",
                              "textures/ui/hand.png",
                              "textures/ui/pause.png",
                              "textures/ui/stick.png",
                              "textures/ui/sound_on.png",
                              "textures/ui/sound_off.png",
                              "textures/ui/button_blue.png",
                              "textures/ui/coin.png",
                              "textures/ui/button_green.png",
                              "textures/ui/button_orange.png",
                              "textures/ui/joystick_knob.png",
                              "textures/ui/joystick_ring.png",
                              "textures/shop/dynamite.png"};
    // One picture more than a draw has slots, so the last in the list is the one that has to start
    // a second draw.
    static_assert(std::size(pictures) == QuadDraw::kPictures + 1);
    for (const char* picture : pictures) {
        OverlayItem pictured = button;
        pictured.image = picture;
        overlay.add(pictured);
        overlay.add(button);
        pictured.image = "textures/coin.png";  // shown again: its slot again
        overlay.add(pictured);
    }
    // The four draws from before plus the second overlay draw.
    EXPECT_EQ(collect().drawCalls, 5);
    const RenderFrame& frame = collector.frame();
    const QuadDraw& first = frame.quadDraws[frame.quadDraws.size() - 2];
    const QuadDraw& second = frame.quadDraws.back();
    RenderLibrary& library = RenderLibrary::shared();
    // Slots are handed out in order of first appearance: coin.png takes slot 0, crate.png slot 1,
    // and so on until the draw is full.
    for (int slot = 0; slot < QuadDraw::kPictures; ++slot)
        EXPECT_EQ(first.pictures[static_cast<size_t>(slot)], library.textureId(pictures[slot]));
    EXPECT_GE(second.slotOf(library.textureId(pictures[QuadDraw::kPictures])), 0);
    // The coin is shown once more after the last picture, so the second draw needs a slot for it
    // too.
    EXPECT_GE(second.slotOf(library.textureId(pictures[0])), 0);
    // Each pictured quad names the slot of its picture: read through the slots, the overlay's pictures
    // in their order.
    std::vector<int> shown, added;
    for (const char* picture : pictures)
        added.insert(added.end(), {library.textureId(picture), library.textureId("textures/coin.png")});
    for (const QuadDraw* draw : {&first, &second})
        for (size_t quad = draw->firstQuad; quad < draw->firstQuad + draw->quadCount; ++quad) {
            // A quad has four corners in a row, so quad 5 starts at vertex 20. Its first corner is
            // enough to read the picture flag in params.w and the slot in extra.z; plain
            // rectangles and glyphs are skipped by the flag.
            const QuadVertex& corner = frame.quadVertices[quad * 4];
            if (corner.params.w == 1.0f) {
                shown.push_back(draw->pictures[static_cast<size_t>(corner.extra.z)]);
            }
        }
    EXPECT_EQ(shown, added);

    // Planned again (a picture that had to move on has its new slot from the first plan on), every
    // picture keeps its slot from frame to frame: the textures bound stay.
    collect();
    // A copy, since the next collect() plans into the same frame and a reference would compare the
    // draws with themselves.
    const std::vector<QuadDraw> before = frame.quadDraws;
    collect();
    ASSERT_EQ(frame.quadDraws.size(), before.size());
    for (size_t draw = 0; draw < before.size(); ++draw)
        EXPECT_EQ(frame.quadDraws[draw].pictures, before[draw].pictures) << "draw " << draw;
}

TEST_F(RenderBatchTest, WorldTextLiesInItsNodePlaneOrFacesTheCamera) {
    auto label = test.scene().createNode("Label");
    label->setLocalPosition({0, 0, 10});
    label->setLocalRotation(euler(0, 90, 0));  // edge-on to the camera
    auto& text = label->addComponent<TextMesh>();
    text.text = "+5";
    // Plans a new frame on each call, so it sees the current faceCamera. It takes in every quad of
    // the frame, so the label must be the only thing that makes quads. Without any quads it
    // returns about -2e9, which fails both checks below.
    auto spreadAlongZ = [&] {
        collect();
        float lo = 1e9f, hi = -1e9f;
        for (const QuadVertex& v : collector.frame().quadVertices) {
            lo = std::min(lo, v.position.z);
            hi = std::max(hi, v.position.z);
        }
        return hi - lo;
    };
    EXPECT_GT(spreadAlongZ(), 0.5f);
    text.faceCamera = true;
    EXPECT_NEAR(spreadAlongZ(), 0.0f, 1e-4f);
}

TEST_F(RenderBatchTest, ScreenImagesCoverTheScreenBehindOrOverTheScene) {
    auto background = test.scene().createNode("Background");
    auto& picture = background->addComponent<ScreenImage>();
    picture.image = "textures/crate.png";  // square: a portrait screen shows its middle columns
    auto flash = test.scene().createNode("Flash");
    auto& white = flash->addComponent<ScreenImage>();
    white.overScene = true;
    white.setColor({1, 1, 1, 0});  // invisible flashes cost nothing
    EXPECT_EQ(collect().drawCalls, 1);

    const RenderFrame& frame = collector.frame();
    ASSERT_EQ(frame.quadDraws.size(), 1u);
    EXPECT_EQ(frame.quadDraws[0].pass, QuadPass::Background);
    // The share of the square picture's width that fits the portrait screen: 1080 / 1920 = 0.5625,
    // so u runs from 0.21875 to 0.78125 while v reaches its full 1.
    float keep = (1080.0f / 1920.0f);
    EXPECT_NEAR(frame.quadVertices[0].uv.x, 0.5f - keep / 2, 1e-4f);
    EXPECT_NEAR(frame.quadVertices[2].uv.x, 0.5f + keep / 2, 1e-4f);
    EXPECT_NEAR(frame.quadVertices[2].uv.y, 1.0f, 1e-4f);
    EXPECT_EQ(frame.quadVertices[2].position, Vec3(1080, 1920, -1));  // at the far plane

    // Any visible alpha brings the flash back as a draw of its own: it belongs to a different pass
    // from the background and can't share its draw.
    white.setColor({1, 1, 1, 0.5f});
    collect();
    ASSERT_EQ(collector.frame().quadDraws.size(), 2u);
    EXPECT_EQ(collector.frame().quadDraws[1].pass, QuadPass::OverScene);
}

}  // namespace
}  // namespace eng
