// Draws through real GL in an off-screen window (Mesa's software renderer); skipped where none opens.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "TestEngine.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Image.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Overlay.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/RendererWarmUp.h"
#include "engine/render/ScreenImage.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/Node.h"

namespace eng {
namespace {

// The renderer's last frame read back through a screenshot file, by pixel (rows top first).
struct Shot {
    Image image;
    const uint8_t* at(int x, int y) const {
        return &image.rgba[(static_cast<size_t>(y) * static_cast<size_t>(image.width) +
                            static_cast<size_t>(x)) *
                           4];
    }
};

std::optional<Shot> shotOf(Renderer& gl, const std::string& path) {
    if (!gl.writeScreenshot(path))
        return std::nullopt;
    return Shot{Image::load(path)};
}

// The renderer's last frame as a picture; empty when it could not be written.
Image pictureOf(Renderer& gl, const std::string& path) {
    std::optional<Shot> shot = shotOf(gl, path);
    return shot ? std::move(shot->image) : Image{};
}

TEST(RenderGlTest, ScreenshotShowsTheLitBoxOnTheClearColour) {
    WindowConfig config;
    config.offscreen = true;
    config.width = 64;
    config.height = 96;
    std::string error;
    auto window = Window::open(config, &error);
    if (!window)
        GTEST_SKIP() << "no off-screen GL here: " << error;
    ASSERT_EQ(window->drawableSize(), Vec2(64, 96));

    TestEngine test;
    auto cameraNode = test.scene().createNode("Camera");
    cameraNode->addComponent<Camera>().clearColor = {0, 0, 1, 1};
    auto sun = test.scene().createNode("Sun");
    sun->setLocalRotation(euler(30, 0, 0));
    sun->addComponent<Light>().ambientColor = {0.2f, 0.2f, 0.2f, 1};
    auto box = test.scene().createNode("Box");
    box->setLocalPosition({0, 0, 3});
    auto& renderer = box->addComponent<MeshRenderer>();
    renderer.material.color = {1, 0, 0, 1};

    Renderer gl(test.engine().content().root(), 0);
    EXPECT_FALSE(gl.writeScreenshot("/nonexistent/none.png"));
    gl.render(test.scene(), window->drawableSize());
    EXPECT_EQ(gl.stats().drawCalls, 1);
    EXPECT_EQ(gl.stats().instances, 1);

    std::optional<Shot> shot = shotOf(gl, test.dataDir() + "/shot.png");
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->image.width, 64);
    ASSERT_EQ(shot->image.height, 96);
    // The box fills the middle, lit and red; the corner (top-left, picture rows top first) is the clear
    // colour.
    const uint8_t* middle = shot->at(32, 48);
    EXPECT_GT(middle[0], 120);
    EXPECT_LT(middle[2], 80);
    const uint8_t* corner = shot->at(1, 1);
    EXPECT_LT(corner[0], 10);
    EXPECT_GT(corner[2], 245);
    window->swap();
}

// The sky is drawn after the opaque meshes, behind them: it fills the rest of the screen and never the
// box's pixels, whatever depth the box lies at.
TEST(RenderGlTest, TheSkyFillsWhatTheMeshesLeaveUncovered) {
    WindowConfig config;
    config.offscreen = true;
    config.width = 64;
    config.height = 96;
    auto window = Window::open(config);
    if (!window)
        GTEST_SKIP() << "no off-screen GL here";
    TestEngine test;
    auto cameraNode = test.scene().createNode("Camera");
    auto& camera = cameraNode->addComponent<Camera>();
    camera.gradient = true;
    camera.gradientTop = {0, 0, 1, 1};
    camera.gradientBottom = {0, 1, 0, 1};
    auto box = test.scene().createNode("Box");
    box->setLocalPosition({0, 0, 3});
    box->addComponent<MeshRenderer>().material.color = {1, 0, 0, 1};

    Renderer gl(test.engine().content().root(), 0);
    gl.render(test.scene(), window->drawableSize());
    std::optional<Shot> shot = shotOf(gl, test.dataDir() + "/sky.png");
    ASSERT_TRUE(shot);
    const uint8_t* middle = shot->at(32, 48);
    EXPECT_GT(middle[0], 120);
    EXPECT_LT(middle[1], 80);
    EXPECT_LT(middle[2], 80);
    const uint8_t* top = shot->at(1, 1);
    EXPECT_GT(top[2], 200);
    EXPECT_LT(top[1], 40);
    const uint8_t* bottom = shot->at(1, 94);
    EXPECT_GT(bottom[1], 200);
    EXPECT_LT(bottom[2], 40);
    window->swap();
}

// A scene with every kind of draw the renderer makes.
void addEveryKindOfDraw(Scene& scene) {
    auto cameraNode = scene.createNode("Camera");
    cameraNode->addComponent<Camera>().gradient = true;
    scene.createNode("Sky")->addComponent<ScreenImage>().image = "textures/crate.png";
    auto add = [&](const char* kind, Vec3 position, float opacity, const char* texture) {
        auto node = scene.createNode(kind);
        node->setLocalPosition(position);
        auto& r = node->addComponent<MeshRenderer>();
        r.mesh.kind = kind;
        r.material.opacity = opacity;
        r.material.texture = texture;
    };
    for (int i = 0; i < 20; ++i)
        add("hexPrism", {static_cast<float>(i % 5) - 2.0f, static_cast<float>(i / 5) - 2.0f, 8.0f}, 1.0f, "");
    add("sphere", {0, 0, 4}, 1.0f, "");
    add("box", {1, 0, 4}, 1.0f, "textures/crate.png");
    add("capsule", {-1, 0, 4}, 0.5f, "");
    auto title = scene.createNode("Title");
    title->setLocalPosition({0, 1, 5});
    title->addComponent<TextMesh>().text = "Hello";
    auto sparks = scene.createNode("Sparks");
    sparks->setLocalPosition({0, 0, 5});
    sparks->addComponent<ParticleSystem>().rate = 100.0f;
    auto& overlay = scene.service<Overlay>();
    OverlayItem button;
    button.max = {60, 30};
    button.cornerRadius = 8;
    overlay.add(button);
    OverlayItem label = button;
    label.kind = OverlayItem::Kind::Text;
    label.text = "OK";
    label.outlineWidth = 2;
    label.outlineColor = {0, 0, 0, 1};
    overlay.add(label);
    OverlayItem coin = button;
    coin.image = "textures/coin.png";
    overlay.add(coin);
}

// An off-screen window with a scene of every kind of draw; its tests are skipped where no GL opens.
class RenderGlDrawTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WindowConfig config;
        config.offscreen = true;
        config.width = 90;
        config.height = 160;
        window = Window::open(config);
        if (!window)
            GTEST_SKIP() << "no off-screen GL here";
        test.engine().setScreenSize(window->drawableSize());
        addEveryKindOfDraw(test.scene());
    }
    std::unique_ptr<Window> window;
    TestEngine test;
};

// Every kind of draw in one frame, frame after frame: GL must report no error, and the figures the GL
// side drew by are those the CPU side planned.
TEST_F(RenderGlDrawTest, EveryKindOfDrawRunsWithoutGlErrors) {
    Scene& scene = test.scene();

    Renderer gl(test.engine().content().root());
    RenderCollector planner(test.engine().content().root());
    for (int frame = 0; frame < 3; ++frame) {
        test.step();
        gl.render(scene, window->drawableSize());
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "frame " << frame;
        FrameStats planned = planner.collect(scene, window->drawableSize()).stats;
        EXPECT_EQ(gl.stats().drawCalls, planned.drawCalls);
        EXPECT_EQ(gl.stats().triangles, planned.triangles);
        window->swap();
    }
    // Gradient and picture, prisms, the sphere and the crate merged, transparent capsule, text and
    // sparks, and the overlay (plain quads ride along with the coin's picture).
    EXPECT_EQ(gl.stats().drawCalls, 6);
    EXPECT_EQ(gl.stats().instances, 23);
}

// Merged parts are placed by the vertex shader from their rows: turned, stretched and pictured, they
// look as they do drawn instanced, one batch each, to the rounding of a channel.
TEST_F(RenderGlDrawTest, MergedPartsLookAsTheyDoDrawnOneByOne) {
    auto tilted = test.scene().createNode("Tilted");
    tilted->setLocalPosition({-0.5f, -1.0f, 4.0f});
    tilted->setLocalRotation(euler(25, 40, 10));
    tilted->setLocalScale({0.6f, 1.4f, 0.3f});
    auto& cone = tilted->addComponent<MeshRenderer>();
    cone.mesh.kind = "cone";
    cone.material.color = {0.2f, 0.8f, 0.4f, 1.0f};
    cone.material.emission = {0.1f, 0.0f, 0.2f, 0.0f};
    test.step();
    auto shot = [&](bool merging, const std::string& name) {
        Renderer gl(test.engine().content().root(), 0);
        gl.collector().setMerging(merging);
        gl.render(test.scene(), window->drawableSize());
        EXPECT_EQ(gl.collector().frame().merged.empty(), !merging);
        return pictureOf(gl, test.dataDir() + "/" + name + ".png");
    };
    Image merged = shot(true, "merged");
    Image apart = shot(false, "apart");
    ASSERT_FALSE(merged.empty());
    ASSERT_EQ(merged.rgba.size(), apart.rgba.size());
    size_t differing = 0;
    for (size_t i = 0; i < merged.rgba.size(); ++i)
        if (std::abs(merged.rgba[i] - apart.rgba[i]) > 2)
            ++differing;
    EXPECT_EQ(differing, 0u);
    window->swap();
}

// The renderer keeps what it bound and set from frame to frame: a frame drawn after others (one without
// a camera among them, one that moved it, one with text of glyphs not baked before) is the picture a
// fresh renderer draws of it.
TEST_F(RenderGlDrawTest, AFrameDrawnAfterOthersLooksAsWhenDrawnFirst) {
    Scene& scene = test.scene();
    Node* camera = scene.find("Camera");
    ASSERT_NE(camera, nullptr);
    Renderer gl(test.engine().content().root(), 0);
    for (int frame = 0; frame < 4; ++frame) {
        test.step();
        camera->setActive(frame != 1);
        camera->setLocalPosition({0.1f * static_cast<float>(frame), 0, 0});
        if (frame == 3) {
            OverlayItem late;
            late.kind = OverlayItem::Kind::Text;
            late.min = {0, 40};
            late.max = {90, 80};
            late.text = "Wq";
            late.fontSize = 30;
            scene.service<Overlay>().add(late);
        }
        gl.render(scene, window->drawableSize());
    }
    Image later = pictureOf(gl, test.dataDir() + "/later.png");
    Renderer fresh(test.engine().content().root(), 0);
    fresh.render(scene, window->drawableSize());
    Image first = pictureOf(fresh, test.dataDir() + "/first.png");
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(later.rgba == first.rgba);
    window->swap();
}

// The warm-up runs on a thread of its own with the window's context: afterwards the game's thread draws
// again, and its first frame is the picture a renderer without a warm-up draws.
TEST_F(RenderGlDrawTest, AWarmedUpRendererDrawsTheFirstFrameAsAColdOneDoes) {
    test.step();
    auto firstFrame = [&](Renderer& gl, const std::string& name) {
        gl.render(test.scene(), window->drawableSize());
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << name;
        return pictureOf(gl, test.dataDir() + "/" + name + ".png");
    };

    Renderer cold(test.engine().content().root());
    Image coldShot = firstFrame(cold, "cold");

    Renderer warm(test.engine().content().root());
    RendererWarmUp(*window, warm, window->drawableSize()).wait();
    EXPECT_FALSE(warm.writeScreenshot(test.dataDir() + "/early.png")) << "the warm-up's drawing is no frame";
    Image warmShot = firstFrame(warm, "warm");
    ASSERT_FALSE(coldShot.empty());
    EXPECT_EQ(warmShot.width, coldShot.width);
    EXPECT_TRUE(warmShot.rgba == coldShot.rgba);
    window->swap();
}

}  // namespace
}  // namespace eng
