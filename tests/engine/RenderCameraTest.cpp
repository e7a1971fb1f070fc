#include <gtest/gtest.h>

#include "TestEngine.h"
#include "engine/render/Camera.h"
#include "engine/scene/Node.h"

namespace eng {
namespace {

void expectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class RenderCameraTest : public ::testing::Test {
  protected:
    Camera& makeCamera(const Vec3& position, const Quat& rotation, float fov) {
        auto node = test.scene().createNode("Camera");
        node->setLocalPose(position, rotation);
        Camera& camera = node->addComponent<Camera>();
        camera.fieldOfView = fov;
        camera.nearClip = 0.5f;
        return camera;
    }
    TestEngine test;
};

TEST_F(RenderCameraTest, RaysThroughKnownScreenPoints) {
    Camera& camera = makeCamera({0, 0, 0}, kIdentity, 90.0f);
    Vec2 screen(1000, 1000);
    struct Case {
        Vec2 pixel;
        Vec3 direction;
    } cases[] = {
        {{500, 500}, {0, 0, 1}},
        {{1000, 1000}, glm::normalize(Vec3(1, 1, 1))},  // tan(45°) = 1 at the corner
        {{0, 500}, glm::normalize(Vec3(-1, 0, 1))},
        {{500, 0}, glm::normalize(Vec3(0, -1, 1))},  // bottom of the screen is y = 0
    };
    for (const Case& c : cases) {
        Ray ray = camera.screenPointToRay(c.pixel, screen);
        expectNear(ray.direction, c.direction);
        // The ray starts on the near plane.
        EXPECT_NEAR(glm::dot(ray.origin, kForward), 0.5f, 1e-5f);
    }
}

TEST_F(RenderCameraTest, RayFollowsTheCameraPoseAndTheEngineScreen) {
    // Looking straight down from 10 units up: the screen centre hits the ground under the camera.
    Camera& camera = makeCamera({3, 10, -2}, euler(90, 0, 0), 60.0f);
    test.engine().setScreenSize({1080, 1920});
    Ray ray = camera.screenPointToRay(Vec2(540, 960));
    expectNear(ray.direction, {0, -1, 0});
    expectNear(ray.origin, {3, 9.5f, -2});
    // Screen-right is world +x, screen-up is world +z for a camera turned down this way.
    Ray right = camera.screenPointToRay(Vec2(1080, 960));
    EXPECT_GT(right.direction.x, 0.1f);
    Ray up = camera.screenPointToRay(Vec2(540, 1920));
    EXPECT_GT(up.direction.z, 0.1f);
}

TEST_F(RenderCameraTest, WorldToScreenKnownValuesAndRoundTrip) {
    Camera& straight = makeCamera({0, 0, 0}, kIdentity, 90.0f);
    Vec2 square(1000, 1000);
    expectNear(straight.worldToScreenPoint({0, 0, 10}, square), {500, 500, 10});
    expectNear(straight.worldToScreenPoint({10, 10, 10}, square), {1000, 1000, 10});
    expectNear(straight.worldToScreenPoint({-5, 0, 5}, square), {0, 500, 5});

    // A tilted camera on a portrait screen: every world point lies on the ray through its screen point.
    Camera& tilted = makeCamera({1, 8, -6}, euler(35, 20, 5), 55.0f);
    Vec2 portrait(1080, 1920);
    for (Vec3 world : {Vec3(0, 0, 4), Vec3(2, 1, 10), Vec3(-3, -2, 3), Vec3(4, 5, 20)}) {
        Vec3 screen = tilted.worldToScreenPoint(world, portrait);
        EXPECT_NEAR(screen.z, glm::dot(world - tilted.node().position(), tilted.node().forward()), 1e-3f);
        Ray ray = tilted.screenPointToRay(Vec2(screen), portrait);
        Vec3 toPoint = world - ray.origin;
        Vec3 closest = ray.origin + ray.direction * glm::dot(toPoint, ray.direction);
        expectNear(closest, world, 2e-3f);
    }
}

}  // namespace
}  // namespace eng

namespace eng {
namespace {

// A point at the right edge of a 9:16 frame, one unit ahead of a camera with a vertical view of 90
// degrees: tan(45°) * 9 / 16 = 0.5625 to the side.
TEST_F(RenderCameraTest, ANarrowerScreenWidensTheViewSoTheFramesSidesStayAndAWiderOneKeepsItsHeight) {
    Camera& camera = makeCamera({0, 0, 0}, kIdentity, 90.0f);
    camera.minAspect = 9.0f / 16.0f;
    const Vec3 frameEdge(0.5625f, 0.0f, 1.0f);
    const Vec3 frameTop(0.0f, 1.0f, 1.0f);
    struct Case {
        Vec2 screen;
        float edgeShare;  // of the screen width, from the left
        float topShare;   // of the screen height, from the bottom
    } cases[] = {
        {{1080, 1920}, 1.0f, 1.0f},    // the frame itself
        {{1080, 2400}, 1.0f, 0.9f},    // taller: the sides stay, the view grows above and below
        {{360, 1080}, 1.0f, 0.7963f},  // 1:3
        {{960, 540}, 0.6582f, 1.0f},   // landscape: the height stays, more shows at the sides
        {{768, 1024}, 0.875f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.screen.x << "x" << c.screen.y);
        Vec3 edge = camera.worldToScreenPoint(frameEdge, c.screen);
        EXPECT_NEAR(edge.x / c.screen.x, c.edgeShare, 1e-3f);
        Vec3 top = camera.worldToScreenPoint(frameTop, c.screen);
        EXPECT_NEAR(top.y / c.screen.y, c.topShare, 1e-3f);

        // Taps and drawing agree with the projection.
        Ray ray = camera.screenPointToRay(Vec2(edge), c.screen);
        expectNear(ray.direction, glm::normalize(frameEdge), 1e-4f);
        Vec4 clip =
            camera.viewToClip(c.screen.x / c.screen.y) * Vec4(frameEdge.x, frameEdge.y, frameEdge.z, 1.0f);
        EXPECT_NEAR((clip.x / clip.w + 1.0f) * 0.5f, c.edgeShare, 1e-3f);
    }

    camera.minAspect = 0.0f;  // off: the vertical view is kept and a tall screen crops the sides
    EXPECT_GT(camera.worldToScreenPoint(frameEdge, {1080, 2400}).x, 1080.0f);
}

}  // namespace
}  // namespace eng
