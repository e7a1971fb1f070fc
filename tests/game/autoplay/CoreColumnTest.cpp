// The bot's column search on the largest planet of the game's own content, where one shaft lists many
// blocks: the search spreads over frames with the old choice standing meanwhile, and the list of the
// chosen column is redone once one of its blocks broke.

#include <gtest/gtest.h>

#include "TestEngine.h"
#include "app/GameComponents.h"
#include "autoplay/CoreColumn.h"
#include "core/Hub.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Node.h"
#include "mining/Block.h"

namespace game {
namespace {

struct PlanetFixture {
    eng::Engine engine;
    std::shared_ptr<eng::Node> planet;

    PlanetFixture() : engine(config(), gameComponentRegistry()) {
        eng::Scene& scene = engine.resetScene("Column");
        scene.createNode("Hub")->addComponent<Hub>();
        planet = scene.instantiate(engine.content().loadTemplate("planets/Planet12"));
        engine.step();
    }
    static eng::EngineConfig config() {
        eng::EngineConfig config;
        config.fixedDelta = 1.0 / 60.0;
        config.dataDir = eng::TestEngine::makeTempDir();
        return config;
    }
    eng::Scene& scene() { return engine.scene(); }
    std::vector<Block*> blocks() const {
        std::vector<Block*> blocks;
        planet->getComponentsInChildren(blocks);
        return blocks;
    }
    // The outermost block's position stands in for a miner on the surface.
    eng::Vec3 surface() const {
        eng::Vec3 best(0.0f);
        for (Block* block : blocks())
            if (glm::length(block->node().position()) > glm::length(best))
                best = block->node().position();
        return best;
    }
    // Steps the search to its end; how many steps it took.
    int finish(CoreColumn& column) {
        int steps = 0;
        while (column.searching() && steps < 1000) {
            column.step(scene());
            ++steps;
        }
        return steps;
    }
};

TEST(CoreColumn, ASearchGoesInPiecesAndTheOldChoiceStandsUntilItEnds) {
    PlanetFixture f;
    CoreColumn column;
    auto blocks = [&] { return f.blocks(); };
    eng::Vec3 minerAt = f.surface();

    column.update(f.scene(), blocks, minerAt, 0.0);
    ASSERT_TRUE(column.searching());
    EXPECT_FALSE(column.chosen()) << "nothing is chosen before the first search ends";
    int steps = f.finish(column);
    EXPECT_GT(steps, 2) << "a large planet's search is spread over frames";
    ASSERT_TRUE(column.chosen());
    EXPECT_FALSE(column.remaining().empty());
    EXPECT_GT(glm::dot(column.direction(), glm::normalize(minerAt)), 0.9f) << "a column near the miner";

    // A later search from the other side of the planet: the first column is dug on meanwhile.
    eng::Vec3 first = column.direction();
    column.rethink();
    column.update(f.scene(), blocks, -minerAt, 1.0);
    column.step(f.scene());
    ASSERT_TRUE(column.searching());
    EXPECT_EQ(column.direction(), first);
    EXPECT_FALSE(column.remaining().empty());
    // A rethink in the middle starts over from where the miner is now.
    column.rethink();
    EXPECT_FALSE(column.searching());
    column.update(f.scene(), blocks, minerAt, 2.0);
    f.finish(column);
    EXPECT_EQ(column.direction(), first) << "the same spot gives the same column";
}

TEST(CoreColumn, TheListIsRedoneOnceOneOfItsBlocksBroke) {
    PlanetFixture f;
    CoreColumn column;
    auto blocks = [&] { return f.blocks(); };
    column.update(f.scene(), blocks, f.surface(), 0.0);
    f.finish(column);
    ASSERT_TRUE(column.chosen());
    Block* outermost = column.remaining().front();
    ASSERT_TRUE(outermost->DoDamage(1e6f));
    f.engine.step();

    column.update(f.scene(), blocks, f.surface(), 0.2);
    EXPECT_TRUE(column.contains(*outermost)) << "at most every half second";
    column.update(f.scene(), blocks, f.surface(), 0.6);
    EXPECT_FALSE(column.searching());
    EXPECT_FALSE(column.contains(*outermost));
    EXPECT_FALSE(column.remaining().empty());
}

}  // namespace
}  // namespace game
