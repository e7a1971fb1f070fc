// Draws through real GL in an off-screen window (Mesa's software renderer); skipped where none opens.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestEngine.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Image.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace eng {
namespace {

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

    std::string path = test.dataDir() + "/shot.png";
    ASSERT_TRUE(gl.writeScreenshot(path));
    Image shot = Image::load(path);
    ASSERT_EQ(shot.width, 64);
    ASSERT_EQ(shot.height, 96);
    auto pixel = [&](int x, int y) {
        return &shot.rgba[(static_cast<size_t>(y) * 64 + static_cast<size_t>(x)) * 4];
    };
    // The box fills the middle, lit and red; the corner (top-left, picture rows top first) is the clear
    // colour.
    const uint8_t* middle = pixel(32, 48);
    EXPECT_GT(middle[0], 120);
    EXPECT_LT(middle[2], 80);
    const uint8_t* corner = pixel(1, 1);
    EXPECT_LT(corner[0], 10);
    EXPECT_GT(corner[2], 245);
    window->swap();
}

}  // namespace
}  // namespace eng
