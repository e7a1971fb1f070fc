#include <gtest/gtest.h>

#include "TestEngine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderRegistry.h"
#include "engine/scene/Clone.h"

namespace eng {
namespace {

// Hears its node leave and checks, at that moment, what a component that lets go of a service sees.
class LeaveWatcher : public ComponentOf<LeaveWatcher> {
  public:
    static constexpr const char* kTypeName = "LeaveWatcher";
    int* removals = nullptr;
    int* sawNodeRemoved = nullptr;
    void removed() override {
        ++*removals;
        if (node().isRemoved())
            ++*sawNodeRemoved;
    }
};

// A small planet: shells of blocks, each with a renderer, a collider and a watcher, below a root.
std::shared_ptr<Node> blockTemplate(int& removals, int& sawNodeRemoved) {
    auto block = std::make_shared<Node>("Block");
    auto& watcher = block->addComponent<LeaveWatcher>();
    watcher.removals = &removals;
    watcher.sawNodeRemoved = &sawNodeRemoved;
    auto model = block->createChild("Model");
    model->addComponent<MeshRenderer>();
    auto shape = block->createChild("Shape");
    shape->attach(Collider::box({1, 1, 1}));
    return block;
}

TEST(SceneTeardown, EveryComponentHearsItLeaveThoughTheRegistriesGoWhole) {
    int removals = 0;
    int sawNodeRemoved = 0;
    auto source = blockTemplate(removals, sawNodeRemoved);
    constexpr int kShells = 3;
    constexpr int kBlocksPerShell = 40;
    {
        TestEngine t;
        auto planet = t.scene().createNode("Planet");
        for (int shell = 0; shell < kShells; ++shell) {
            auto layer = t.scene().createNode("Layer", planet.get());
            for (int i = 0; i < kBlocksPerShell; ++i) {
                auto block = cloneTree(*source);
                block->setLocalPosition({2.0f * i, 2.0f * shell, 0.0f});
                t.scene().add(block, layer.get());
            }
        }
        t.step();
        ASSERT_EQ(t.scene().service<PhysicsWorld>().colliderCount(), size_t{kShells * kBlocksPerShell});
        ASSERT_EQ(t.scene().service<RenderRegistry>().meshes.size(), size_t{kShells * kBlocksPerShell});

        // One block leaves before the scene does: it leaves its registries at once.
        Node* gone = planet->child(1)->child(7);
        t.scene().removeNow(*gone);
        EXPECT_EQ(removals, 1);
        EXPECT_EQ(t.scene().service<PhysicsWorld>().colliderCount(), size_t{kShells * kBlocksPerShell - 1});
        EXPECT_EQ(t.scene().service<RenderRegistry>().meshes.size(), size_t{kShells * kBlocksPerShell - 1});
        EXPECT_FALSE(t.scene().service<PhysicsWorld>().raycast({14, 2, -5}, kForward, 10.0f));
        ASSERT_TRUE(t.scene().service<PhysicsWorld>().raycast({16, 2, -5}, kForward, 10.0f));
    }
    // The rest leave with the scene, each node marked removed before its components hear it.
    EXPECT_EQ(removals, kShells * kBlocksPerShell);
    EXPECT_EQ(sawNodeRemoved, kShells * kBlocksPerShell);
}

// Physics and other mirrors of a node's pose see a move through the node's version and the scene's list of
// watched moves; a build poses a block many times before anything reads it, and each move must still count.
TEST(NodeMoves, AVersionReadBetweenTwoMovesOfAnAncestorChangesWithBoth) {
    TestEngine t;
    auto top = t.scene().createNode("Top");
    auto middle = t.scene().createNode("Middle", top.get());
    auto leaf = t.scene().createNode("Leaf", middle.get());
    uint64_t first = leaf->transformVersion();
    top->setLocalPosition({1, 0, 0});
    uint64_t second = leaf->transformVersion();
    EXPECT_NE(second, first);
    // Top is clean again only because the read refreshed it; its next move must reach the leaf.
    top->setLocalPosition({2, 0, 0});
    middle->setLocalPosition({0, 1, 0});
    EXPECT_NE(leaf->transformVersion(), second);
    EXPECT_NEAR(glm::distance(leaf->position(), Vec3(2, 1, 0)), 0.0f, 1e-6f);
}

TEST(NodeMoves, ANodeWatchedBeforeItWasEverPosedIsListedWhenItsParentMoves) {
    TestEngine t;
    auto parent = t.scene().createNode("Parent");
    auto child = t.scene().createNode("Child", parent.get());
    child->watchMoves();
    t.scene().takeWatchedMoves();
    parent->setLocalPosition({0, 3, 0});
    parent->setLocalPosition({0, 4, 0});
    auto moved = t.scene().takeWatchedMoves();
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].get(), child.get());
}

TEST(NodeMoves, AColliderFollowsAnAncestorMovedManyTimesBeforeAQuery) {
    TestEngine t;
    auto top = t.scene().createNode("Top");
    auto arm = t.scene().createNode("Arm", top.get());
    auto block = t.scene().createNode("Block", arm.get());
    block->attach(Collider::sphere(0.5f));
    auto& world = t.scene().service<PhysicsWorld>();
    ASSERT_EQ(world.overlapSphere({0, 0, 0}, 0.1f).size(), 1u);
    top->setLocalPosition({5, 0, 0});
    arm->setLocalPosition({0, 5, 0});
    top->setLocalRotation(euler(0, 0, 90));
    arm->setLocalScale(Vec3(2.0f));
    // Top turns +y onto -x: the block ends at (5, 0, 0) + (-5, 0, 0).
    EXPECT_EQ(world.overlapSphere({0, 0, 0}, 0.1f).size(), 1u);
    EXPECT_TRUE(world.overlapSphere({5, 5, 0}, 0.1f).empty());
    arm->setLocalPosition({0, 2, 0});
    EXPECT_TRUE(world.overlapSphere({0, 0, 0}, 0.1f).empty());
    EXPECT_EQ(world.overlapSphere({3, 0, 0}, 0.1f).size(), 1u);
}

}  // namespace
}  // namespace eng
