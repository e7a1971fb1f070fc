// The blocks that must go before the miner can dig the core from a spot: a core at the origin, a block
// over it along +z, and a second block further out and off to the side that covers part of the first.

#include <gtest/gtest.h>

#include "game/BlockGame.h"
#include "planet/CoreShaft.h"

namespace game {
namespace {

struct ShaftFixture {
    BlockGame game;
    Block* inner = nullptr;
    Block* outer = nullptr;

    ShaftFixture() {
        game.spawn("blocks/Core");
        inner = game.spawn("blocks/HexGrass", {0.0f, 0.0f, 1.8f}).getComponent<Block>();
        // Off the thin shaft, but over one of the inner block's ray points.
        outer = game.spawn("blocks/HexGrass", {1.2f, 0.0f, 3.0f}).getComponent<Block>();
        game.step();
    }
};

TEST(CoreShaft, ListsTheShaftOutsideInThenWhatCoversIt) {
    ShaftFixture f;
    const eng::Vec3 up(0.0f, 0.0f, 1.0f);
    struct Case {
        const char* what;
        eng::Vec3 direction;
        float radius;
        std::vector<Block*> expected;
    };
    const std::vector<Case> cases = {
        {"a thin shaft meets the inner block; the outer one covers it", up, 0.01f, {f.inner, f.outer}},
        {"a miner-wide shaft grazes the outer block, which comes first",
         up * 3.0f,
         CoreShaft::kMinerRadius,
         {f.outer, f.inner}},
        {"nothing over the other side of the core", -up, CoreShaft::kMinerRadius, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CoreShaft::blocksToRemove(f.game.scene(), c.direction, c.radius), c.expected) << c.what;
}

TEST(CoreShaft, BrokenBlocksAreNoLongerListed) {
    ShaftFixture f;
    ASSERT_TRUE(f.outer->DoDamage(100.0f));
    f.game.step();
    EXPECT_EQ(CoreShaft::blocksToRemove(f.game.scene(), {0.0f, 0.0f, 1.0f}, 0.01f),
              std::vector<Block*>{f.inner});
}

}  // namespace
}  // namespace game
