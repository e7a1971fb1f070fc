// Resource piles hidden in a built planet: reproducible for a seed, never in the core, at most
// pileSize per pile, seated at the block's anchor.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/math/Random.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Log.h"
#include "engine/scene/JsonFields.h"
#include "game/PlanetGame.h"
#include "planet/PlanetCreator.h"
#include "planet/Resource.h"
#include "planet/ResourceCreator.h"

namespace game {
namespace {

// A planet whose resource step is already over: the constructor changes the content, loads, and
// runs past the wait, so the tests see the final piles. A null resourceParameters keeps the
// fixture's own piles.
struct BuiltPlanet {
    PlanetGame game;
    eng::Node* layer = nullptr;
    Block* core = nullptr;
    ResourceCreator* creator = nullptr;

    // The fixture planet: one class1x1 shell at radius 2 around a core of radius 0.8.
    explicit BuiltPlanet(const nlohmann::json* resourceParameters = nullptr, int seed = 1234) {
        auto& content = game.engine().content();
        content.overrideField("PlanetCreator", "randomSeed", seed, true);
        if (resourceParameters)
            content.overrideField("PlanetCreator", "resourceParameters", *resourceParameters, true);
        game.load("Planet");
        game.stepPastResources();
        layer = game.scene().find("Small/Layer0");
        core = game.scene().find("Small/Core")->getComponent<Block>();
        creator = game.scene().find("Hub")->getComponent<ResourceCreator>();
    }

    std::vector<Block*> blocks() const { return PlanetGame::blocksBelow(*layer); }

    // Ascending positions in the order of blocksBelow. Comparing them between two planets works
    // only because both builds list their blocks in the same order.
    std::vector<int> blocksWithResources() const {
        std::vector<int> indices;
        std::vector<Block*> all = blocks();
        for (size_t i = 0; i < all.size(); ++i) {
            if (all[i]->resource)
                indices.push_back(static_cast<int>(i));
        }
        return indices;
    }
};

// An empty array, not a null value: the build then places nothing, and a test can lay its own
// piles on bare blocks.
const nlohmann::json kNoPiles = nlohmann::json::array();

TEST(ResourcePlacer, TheSameSeedFillsTheSameBlocksEveryTime) {
    BuiltPlanet first;
    BuiltPlanet again;
    BuiltPlanet otherSeed(nullptr, 99);
    ASSERT_EQ(first.blocks().size(), 32u);
    EXPECT_FALSE(first.blocksWithResources().empty());
    EXPECT_EQ(first.blocksWithResources(), again.blocksWithResources());
    EXPECT_NE(first.blocksWithResources(), otherSeed.blocksWithResources());
}

TEST(ResourcePlacer, ResourcesWaitATenthOfASecondAfterTheBuild) {
    PlanetGame game;
    game.load("Planet");
    game.step();
    eng::Node* layer = game.scene().find("Small/Layer0");
    ASSERT_EQ(layer->childCount(), 32u);
    auto resourcesPlaced = [layer] {
        std::vector<Resource*> resources;
        layer->getComponentsInChildren(resources);
        return !resources.empty();
    };
    game.step(5);  // 1/60 s frames: 0.083 s after the build
    EXPECT_FALSE(resourcesPlaced());
    // The sixth frame brings the wait to 6/60 = 0.1 s, the first frame at which the piles may
    // appear.
    game.step();
    EXPECT_TRUE(resourcesPlaced());
}

TEST(ResourcePlacer, APileThatReachesEveryShapeFillsEveryBlockButTheCore) {
    BuiltPlanet planet(&kNoPiles);
    ASSERT_TRUE(planet.blocksWithResources().empty());
    for (uint32_t seed : {1u, 2u, 3u}) {
        // Each seed starts the pile's draws elsewhere in the stream. The first round fills all 32
        // blocks, so the two after it must add nothing and must still pass over the core.
        eng::Random::shared().seed(seed);
        // 33 shapes (32 blocks and the core), all of them within reach, all of them tried.
        planet.creator->PlaceResourcePile(eng::Vec3(0.0f), ResourceType::Gold, 33);
        EXPECT_FALSE(planet.core->resource) << "seed " << seed;
        EXPECT_EQ(planet.blocksWithResources().size(), 32u) << "seed " << seed;
    }
    // Counts the Resource components rather than the filled blocks, since a second one under the
    // same block wouldn't show in block->resource.
    std::vector<Resource*> resources;
    planet.layer->getComponentsInChildren(resources);
    EXPECT_EQ(resources.size(), 32u) << "later piles spend their tries on filled blocks";
}

TEST(ResourcePlacer, APilePlacesAtMostPileSizeAndLeavesEarlierPilesAlone) {
    BuiltPlanet planet(&kNoPiles);
    const eng::Vec3 centre = planet.blocks()[5]->node().position();
    // 0.6 is the reach of a pile of three, 3 * 0.2. At least four shapes inside it mean that the
    // limit of three is set by pileSize and not by a lack of shapes.
    ASSERT_GE(planet.game.scene().service<eng::PhysicsWorld>().overlapSphere(centre, 0.6f).size(), 4u);

    planet.creator->PlaceResourcePile(centre, ResourceType::Gold, 3);
    std::vector<int> firstPile = planet.blocksWithResources();
    EXPECT_GE(firstPile.size(), 1u);
    EXPECT_LE(firstPile.size(), 3u);
    std::vector<Resource*> earlier;
    for (int i : firstPile)
        earlier.push_back(planet.blocks()[i]->resource.get());

    // The same centre, so that the second pile's tries can fall on blocks the first one filled.
    // Comparing pointers as well as the kind proves that the old resource is kept, not replaced by
    // a new one.
    planet.creator->PlaceResourcePile(centre, ResourceType::Blue, 3);
    EXPECT_LE(planet.blocksWithResources().size(), firstPile.size() + 3);
    for (size_t k = 0; k < firstPile.size(); ++k) {
        Resource* now = planet.blocks()[firstPile[k]]->resource.get();
        EXPECT_EQ(now, earlier[k]);
        EXPECT_EQ(now->resourceType, ResourceType::Gold);
    }
}

TEST(ResourcePlacer, APileOutOfReachOrOfNoSizePlacesNothing) {
    BuiltPlanet planet(&kNoPiles);
    const eng::Vec3 onABlock = planet.blocks()[0]->node().position();
    struct Case {
        eng::Vec3 centre;
        int amount;
        bool logged;
    };
    // The error tells of a search that found no block, not of a pile that placed nothing: an
    // amount of 0 or less on a block stays silent, while the same 0 far above the shell is logged.
    const Case cases[] = {
        {{0.0f, 10.0f, 0.0f}, 2, true},  // beyond the shell
        {onABlock, 0, false},            // finds blocks, places none
        {onABlock, -2, false},
        {{0.0f, 10.0f, 0.0f}, 0, true},  // the query still runs
    };
    for (const Case& c : cases) {
        eng::Log::clear();
        planet.creator->PlaceResourcePile(c.centre, ResourceType::Gold, c.amount);
        EXPECT_TRUE(planet.blocksWithResources().empty()) << c.amount;
        EXPECT_EQ(eng::Log::contains("No blocks found in (0.00, 10.00, 0.00)", eng::LogLevel::Error),
                  c.logged)
            << c.amount;
    }
}

// A pile looks for blocks within 0.2 units per resource: a centre 0.3 above a block's face reaches it with
// two resources (0.4), one 0.55 above does not.
TEST(ResourcePlacer, APileReachesAFifthOfAUnitPerResource) {
    for (float gap : {0.3f, 0.55f}) {
        BuiltPlanet planet(&kNoPiles);
        const eng::Vec3 outwards = glm::normalize(planet.blocks()[0]->node().position());
        // The ray starts outside the shell and runs inwards, so its first hit is the block's outer
        // face. The gap is measured from that point and not from the block's position, because the
        // search has to touch the shape.
        auto face = planet.game.scene().service<eng::PhysicsWorld>().raycast(
            outwards * 10.0f, -outwards, 20.0f, eng::layerMask({"Target"}));
        ASSERT_TRUE(face.has_value());
        eng::Log::clear();
        planet.creator->PlaceResourcePile(face->point + outwards * gap, ResourceType::Gold, 2);
        // The limit of 0.4 is 2 * 0.2: a gap of 0.3 must place something and log nothing, one of
        // 0.55 must do the reverse.
        EXPECT_EQ(planet.blocksWithResources().empty(), gap > 0.4f) << gap;
        EXPECT_EQ(eng::Log::lines().empty(), gap < 0.4f) << gap;
    }
}

// Every one of the first pileSize shapes is a try, whether it takes a resource or not: on a planet whose
// blocks all hold one but the last, twelve tries among its 33 shapes find that one about a third of the
// time, not every time.
TEST(ResourcePlacer, ATryOnAFilledBlockOrTheCoreIsSpent) {
    BuiltPlanet planet(&kNoPiles);
    planet.creator->PlaceResourcePile(eng::Vec3(0.0f), ResourceType::Gold, 33);
    Block& empty = *planet.blocks().back();
    int filled = 0;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        // Emptied again in each round, because a pile that hit it would leave no free block for
        // the next.
        empty.resource.reset();
        eng::Random::shared().seed(seed);
        planet.creator->PlaceResourcePile(eng::Vec3(0.0f), ResourceType::Blue, 12);
        filled += empty.resource ? 1 : 0;
    }
    // A round finds the empty block with a chance of 12 in 33, so about 7 of the 20 rounds should
    // fill it. If filled blocks were skipped without using up a try, every round would reach it
    // and the count would be 20.
    EXPECT_GT(filled, 0);
    EXPECT_LT(filled, 12) << "the tries went on past the filled blocks";
}

TEST(ResourcePlacer, AResourceSitsAtItsBlocksAnchorAndShrinksInPentagons) {
    BuiltPlanet planet(&kNoPiles);
    planet.creator->PlaceResourcePile(eng::Vec3(0.0f), ResourceType::Blue, 33);
    int pentagons = 0;
    for (Block* block : planet.blocks()) {
        ASSERT_TRUE(block->resource);
        eng::Node& resource = block->resource->node();
        eng::Node& anchor = *block->node().child(0);
        EXPECT_EQ(resource.parent(), &block->node());
        EXPECT_LT(glm::distance(resource.position(), anchor.position()), 1e-5f);
        EXPECT_LT(eng::angleBetween(resource.rotation(), anchor.rotation()), 0.05f);
        // The resource hangs under the block beside the anchor, so it doesn't inherit the anchor's
        // scale and must carry it itself. In a pentagon whose anchor is scaled to 0.688 it comes
        // to 0.7 * 0.688 = 0.4816.
        const float share = block->isPenta ? 0.7f : 1.0f;
        EXPECT_NEAR(resource.localScale().x, anchor.localScale().x * share, 1e-6f);
        EXPECT_NEAR(resource.localScale().z, anchor.localScale().z * share, 1e-6f);
        pentagons += block->isPenta;
    }
    EXPECT_EQ(pentagons, 12);
}

TEST(ResourcePlacer, AKindWithoutATemplateIsReportedAndPlacesNothing) {
    const nlohmann::json purple =
        nlohmann::json::parse(R"([{"type": 2, "depth": 1.8, "piles": 2, "pileSize": 3}])");
    BuiltPlanet planet(&purple);
    EXPECT_TRUE(planet.blocksWithResources().empty());
    // One message for each of the two piles: the missing template stops a pile, not the run.
    EXPECT_EQ(eng::Log::count("No resource template for Purple"), 2);
    EXPECT_EQ(planet.creator->GetResoucreData(ResourceType::Purple), nullptr);
    ASSERT_NE(planet.creator->GetResoucreData(ResourceType::Blue), nullptr);
    EXPECT_EQ(planet.creator->GetResoucreData(ResourceType::Blue)->resourceTemplate.name(), "resources/Blue");
}

TEST(ResourcePlacer, AResourceTemplateWithoutAResourceEndsTheRunNamingIt) {
    PlanetGame game;
    // Both kinds get the wrong template, so the error comes whichever kind is placed first.
    game.engine().content().overrideField(
        "ResourceCreator", "resources",
        nlohmann::json::parse(R"([{"type": "Gold", "resourceTemplate": "price/Tag"},
                                  {"type": "Blue", "resourceTemplate": "price/Tag"}])"),
        true);
    game.load("Planet");
    // The load stands outside the try, so the expected error has to come from the steps in which
    // the piles are laid. If nothing is thrown, FAIL reports it.
    try {
        game.stepPastResources();
        FAIL() << "the piles were placed";
    } catch (const eng::ContentError& e) {
        EXPECT_STREQ(e.what(), "Resource template price/Tag has no Resource");
    }
}

}  // namespace
}  // namespace game
