#include <gtest/gtest.h>

#include <functional>

#include "TestEngine.h"
#include "engine/render/Camera.h"
#include "engine/render/Culler.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderCollector.h"
#include "engine/scene/Node.h"

namespace eng {
namespace {

// Hides what its test tells it to, and keeps the views it was handed.
class ScriptedCuller : public Culler {
  public:
    std::string_view typeName() const override { return "ScriptedCuller"; }
    std::shared_ptr<Component> clone() const override { return std::make_shared<ScriptedCuller>(); }
    void cull(const CullView& view) override {
        views.push_back(view);
        if (hide)
            hide(view);
    }
    std::function<void(const CullView&)> hide;
    std::vector<CullView> views;
};

// Two boxes in front of a camera at the origin looking along +z, and a culler.
class RenderCullTest : public ::testing::Test {
  protected:
    RenderCullTest() {
        auto eye = test.scene().createNode("Camera");
        eye->setLocalPosition({0.0f, 0.0f, -1.0f});
        eye->addComponent<Camera>();
        near = &box("Near", {0.0f, 0.0f, 5.0f});
        far = &box("Far", {0.0f, 0.0f, 9.0f});
        cullerNode = test.scene().createNode("Culler");
        culler = &cullerNode->addComponent<ScriptedCuller>();
    }
    MeshRenderer& box(const char* name, const Vec3& at) {
        auto node = test.scene().createNode(name);
        node->setLocalPosition(at);
        return node->addComponent<MeshRenderer>();
    }
    int drawn() { return collector.collect(test.scene(), {90, 160}).stats.instances; }

    TestEngine test;
    MeshRenderer* near = nullptr;
    MeshRenderer* far = nullptr;
    std::shared_ptr<Node> cullerNode;
    ScriptedCuller* culler = nullptr;
    RenderCollector collector{COREBREAKER_CONTENT_DIR};
};

TEST_F(RenderCullTest, AHiddenRendererIsLeftOutOfThatFrameOnly) {
    culler->hide = [&](const CullView& view) { far->hideIn(view.frame); };
    EXPECT_EQ(drawn(), 1);
    ASSERT_EQ(culler->views.size(), 1u);
    EXPECT_EQ(culler->views[0].eye, Vec3(0.0f, 0.0f, -1.0f));
    EXPECT_TRUE(culler->views[0].sees({0.0f, 0.0f, 9.0f}, 0.5f));
    EXPECT_FALSE(culler->views[0].sees({0.0f, 0.0f, -5.0f}, 0.5f));
    // The next frame nobody hides it: it is drawn again without being told.
    culler->hide = nullptr;
    EXPECT_EQ(drawn(), 2);
    EXPECT_NE(culler->views[0].frame, culler->views[1].frame);
}

TEST_F(RenderCullTest, CullingOffOrAnInactiveCullerHidesNothing) {
    culler->hide = [&](const CullView& view) {
        near->hideIn(view.frame);
        far->hideIn(view.frame);
    };
    collector.setCulling(false);
    EXPECT_EQ(drawn(), 2);
    EXPECT_TRUE(culler->views.empty());
    collector.setCulling(true);
    EXPECT_EQ(drawn(), 0);
    cullerNode->setActive(false);
    EXPECT_EQ(drawn(), 2);
    cullerNode->setActive(true);
    test.scene().removeNow(*cullerNode);
    EXPECT_EQ(drawn(), 2);
}

// A second collector planning the same scene runs the cullers for its own view; what the first was told
// to hide does not carry over to it.
TEST_F(RenderCullTest, AnotherCollectorsHiddenRenderersAreDrawn) {
    culler->hide = [&](const CullView& view) { far->hideIn(view.frame); };
    RenderCollector other{COREBREAKER_CONTENT_DIR};
    other.setCulling(false);
    EXPECT_EQ(drawn(), 1);
    EXPECT_EQ(other.collect(test.scene(), {90, 160}).stats.instances, 2);
    RenderCollector second{COREBREAKER_CONTENT_DIR};
    culler->hide = nullptr;
    EXPECT_EQ(second.collect(test.scene(), {90, 160}).stats.instances, 2);
}

}  // namespace
}  // namespace eng
