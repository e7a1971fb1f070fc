// What the planet leaves out of a frame, on the game's largest planet (level 12: five shells round the
// core), seen from the gameplay camera's distance.
#include <gtest/gtest.h>

#include <functional>

#include "TestEngine.h"
#include "app/GameComponents.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderCollector.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "mining/Block.h"
#include "planet/BlockCulling.h"
#include "planet/PlanetCreator.h"

namespace game {
namespace {

// The planet built, a camera looking at its centre from `eye`.
class CulledPlanet {
  public:
    explicit CulledPlanet(const eng::Vec3& eye = {0.0f, 9.8f, 0.0f}) {
        planet = t.scene().instantiate(t.engine().content().loadTemplate("planets/Planet12"));
        t.step();
        creator = planet->getComponent<PlanetCreator>();
        culling = planet->getComponent<BlockCulling>();
        auto node = t.scene().createNode("Camera");
        camera = node;
        node->addComponent<eng::Camera>();
        lookFrom(eye);
        everyBlock.setCulling(false);
        // The culler gets to know a few hundred blocks a frame.
        t.step(10);
    }

    void lookFrom(const eng::Vec3& eye) {
        camera->setPose(eye, eng::lookRotation(
                                 -eye, std::abs(eye.y) > 0.9f * glm::length(eye) ? eng::kForward : eng::kUp));
    }
    int plannedTriangles(eng::RenderCollector& collector) {
        return collector.collect(t.scene(), {540, 960}).stats.triangles;
    }
    std::vector<Block*> shell(size_t index) {
        std::vector<Block*> blocks;
        creator->layers()[index]->getComponentsInChildren(blocks, true);
        return blocks;
    }
    // The block of the shell whose centre lies nearest the line from the centre out through `towards`.
    Block* under(size_t index, const eng::Vec3& towards) {
        Block* best = nullptr;
        float bestCos = -2.0f;
        for (Block* block : shell(index)) {
            float c = glm::dot(glm::normalize(block->node().position()), glm::normalize(towards));
            if (c > bestCos) {
                bestCos = c;
                best = block;
            }
        }
        return best;
    }
    bool hidden(Block& block) {
        std::vector<eng::MeshRenderer*> renderers;
        block.node().getComponentsInChildren(renderers);
        return !renderers.empty() && renderers[0]->hiddenIn(culled.view().frame);
    }

    eng::TestEngine t{1.0 / 60.0, gameComponentRegistry()};
    std::shared_ptr<eng::Node> planet;
    std::shared_ptr<eng::Node> camera;
    PlanetCreator* creator = nullptr;
    BlockCulling* culling = nullptr;
    eng::RenderCollector culled{COREBREAKER_CONTENT_DIR};
    eng::RenderCollector everyBlock{COREBREAKER_CONTENT_DIR};
};

class BlockCullingTest : public ::testing::Test, public CulledPlanet {};

TEST_F(BlockCullingTest, TheIntactPlanetDrawsItsNearOuterShellAndLessThanHalfOfItsTriangles) {
    ASSERT_NE(culling, nullptr);
    ASSERT_EQ(creator->layers().size(), 5u);
    int all = plannedTriangles(everyBlock);
    int drawn = plannedTriangles(culled);
    EXPECT_LT(drawn * 2, all);
    EXPECT_GT(culling->hiddenBlocks(), 1000u);
    eng::Vec3 eye = camera->position();
    // Nothing of the outer shell that faces the eye is left out; what lies under it is.
    for (Block* block : shell(0)) {
        eng::Vec3 at = block->node().position();
        if (glm::dot(glm::normalize(at), glm::normalize(eye - at)) > 0.0f) {
            EXPECT_FALSE(hidden(*block)) << at.x << " " << at.y << " " << at.z;
        }
    }
    for (size_t index : {1u, 2u, 3u, 4u})
        EXPECT_TRUE(hidden(*under(index, eye))) << "shell " << index;
}

// Every way a block stops hiding what lies below it, each shown the same frame.
TEST(BlockCulling, AnOpenedBlockShowsTheShellsBelowItInTheSameFrame) {
    struct Opening {
        const char* name;
        std::function<void(eng::Scene&, Block&)> open;
    };
    const std::vector<Opening> openings = {
        {"broken", [](eng::Scene&, Block& b) { b.inner->setActive(false); }},
        {"showing its cracks",
         [](eng::Scene&, Block& b) {
             b.model->setActive(false);
             b.brokenModel->setActive(true);
         }},
        {"sunk a little", [](eng::Scene&, Block& b) { b.node().setPosition(b.node().position() * 0.999f); }},
        {"turned",
         [](eng::Scene&, Block& b) {
             b.node().setLocalRotation(b.node().localRotation() * eng::euler(0, 0, 1));
         }},
        {"gone", [](eng::Scene& scene, Block& b) { scene.removeNow(b.node()); }},
    };
    for (const Opening& opening : openings) {
        SCOPED_TRACE(opening.name);
        CulledPlanet fresh;
        fresh.plannedTriangles(fresh.culled);
        eng::Vec3 eye = fresh.camera->position();
        Block* first = fresh.under(1, eye);
        Block* second = fresh.under(2, eye);
        ASSERT_TRUE(fresh.hidden(*first));
        opening.open(fresh.t.scene(), *fresh.under(0, eye));
        fresh.plannedTriangles(fresh.culled);
        EXPECT_FALSE(fresh.hidden(*first));
        // An intact shell still lies over the next one down.
        EXPECT_TRUE(fresh.hidden(*second));
        opening.open(fresh.t.scene(), *first);
        fresh.plannedTriangles(fresh.culled);
        EXPECT_FALSE(fresh.hidden(*second));
    }
}

// Seen from afar (the universe map), the far side lies behind the near side.
TEST_F(BlockCullingTest, FromAfarTheFarSideIsLeftOutAndTheNearSideDrawn) {
    lookFrom({3.0f, 26.0f, -6.0f});
    plannedTriangles(culled);
    eng::Vec3 eye = camera->position();
    EXPECT_TRUE(hidden(*under(0, -eye)));
    EXPECT_FALSE(hidden(*under(0, eye)));
    // Near the rim, 70 degrees round from the middle of the view (the horizon is at 78).
    eng::Vec3 side = glm::normalize(glm::cross(eye, eng::kRight));
    eng::Vec3 rim =
        glm::normalize(eye) * std::cos(glm::radians(70.0f)) + side * std::sin(glm::radians(70.0f));
    EXPECT_FALSE(hidden(*under(0, rim)));
}

// The camera drifting round the planet a little each frame, never far from one frame to the next: what
// comes over the horizon is drawn, what goes behind it is left out again.
TEST_F(BlockCullingTest, AnEyeThatDriftsRoundThePlanetSeesWhatItFaces) {
    const eng::Vec3 start = camera->position();
    const eng::Vec3 side = glm::normalize(glm::cross(start, eng::kRight));
    // A quarter of a degree is a few hundredths of a unit at this distance.
    for (int quarters = 0; quarters <= 360; ++quarters) {
        SCOPED_TRACE(quarters);
        float angle = glm::radians(0.25f * static_cast<float>(quarters));
        lookFrom(start * std::cos(angle) + side * (glm::length(start) * std::sin(angle)));
        plannedTriangles(culled);
        eng::Vec3 eye = camera->position();
        ASSERT_FALSE(hidden(*under(0, eye)));
        ASSERT_TRUE(hidden(*under(1, eye)));
        ASSERT_TRUE(hidden(*under(0, -eye)));
    }
}

// A shaft dug straight down to the core: the core alone stands between the eye and the far side.
TEST_F(BlockCullingTest, TheCoreHidesWhatLiesBehindItUntilItBreaks) {
    eng::Vec3 eye = camera->position();
    for (size_t index = 0; index < 5; ++index)
        under(index, eye)->inner->setActive(false);
    Block* behind = under(4, -eye);
    plannedTriangles(culled);
    EXPECT_TRUE(hidden(*behind));
    Block* core = nullptr;
    std::vector<Block*> blocks;
    planet->getComponentsInChildren(blocks);
    for (Block* block : blocks)
        if (block->isCore)
            core = block;
    ASSERT_NE(core, nullptr);
    core->inner->setActive(false);
    plannedTriangles(culled);
    EXPECT_FALSE(hidden(*behind));
}

// The core explosion: every block shakes and flies, so nothing hides anything any more.
TEST_F(BlockCullingTest, NothingIsLeftOutOnceThePlanetExplodes) {
    std::vector<Block*> blocks;
    planet->getComponentsInChildren(blocks);
    for (Block* block : blocks)
        block->Explode({});
    EXPECT_EQ(plannedTriangles(culled), plannedTriangles(everyBlock));
    EXPECT_EQ(culling->hiddenBlocks(), 0u);
}

}  // namespace
}  // namespace game
