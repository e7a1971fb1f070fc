// The planet builder: every cell becomes a block placed on its shell and turned outwards, its model
// spun onto the cell's corners and scaled by its distance from the nearest pentagon; shells are copies
// of layer0 turned after the build.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/math/Random.h"
#include "engine/platform/Log.h"
#include "game/PlanetGame.h"
#include "mining/Block.h"
#include "planet/CellLayouts.h"
#include "planet/PlanetCreator.h"

namespace game {
namespace {

// The fixture planet's one shell: class1x1 at radius 2.
constexpr float kSurfaceScale = 2.0f;
constexpr float kBlockScale = 0.95f;
constexpr float kPentaScale = 0.86f;

// A game with the fixture scene loaded and its planet built. The order matters: content overrides
// go in before the load, layer0's turn after the load but before the first step, and that step
// builds the shells. A null layerDatas leaves the fixture's own single shell.
struct Planet {
    PlanetGame game;
    PlanetCreator* creator = nullptr;

    explicit Planet(const char* layerDatas = nullptr, float defaultAngle = 0.0f,
                    const eng::Quat& layer0Rotation = eng::kIdentity) {
        auto& content = game.engine().content();
        if (layerDatas)
            content.overrideField("PlanetCreator", "layerDatas", nlohmann::json::parse(layerDatas), true);
        // Hexagons and pentagons read separate fields, so both get the same angle and a test can
        // expect one value for every cell.
        content.overrideField("PlanetCreator", "defaultAngle", defaultAngle, true);
        content.overrideField("PlanetCreator", "defaultAnglePenta", defaultAngle, true);
        game.load("Planet");
        game.scene().find("Small/Layer0")->setLocalRotation(layer0Rotation);
        game.step();
        creator = game.scene().find("Small")->getComponent<PlanetCreator>();
    }
    eng::Node& shell(size_t index) const { return *creator->layers().at(index).get(); }
};

// The angle in degrees between two directions after dropping their parts along `normal`.
float angleInPlane(eng::Vec3 a, eng::Vec3 b, const eng::Vec3& normal) {
    // Subtracting the part along the normal is a projection only if the normal has unit length. A
    // direction parallel to it would leave a zero vector with no angle to give.
    a = glm::normalize(a - normal * glm::dot(a, normal));
    b = glm::normalize(b - normal * glm::dot(b, normal));
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN,
    // hence the clamp. The result is unsigned, from 0 to 180, so it can't tell a turn to one side
    // from a turn to the other.
    return std::acos(std::clamp(glm::dot(a, b), -1.0f, 1.0f)) * eng::kRadToDeg;
}

TEST(PlanetCreator, GetAngleReducesTheCornerAngleByTheCellsSymmetry) {
    struct Case {
        float degrees;
        bool penta;
        float expected;
    };
    // The remainder keeps the sign of the angle: 130 less two steps of 60 is 10 for a hexagon, 130
    // less one step of 72 is 58 for a pentagon, and -130 gives -10 and -58. A remainder as small
    // as 0.05 must come back as 0, while 59 stays 59 and isn't rounded on to the next corner.
    const Case cases[] = {{0.0f, false, 0.0f},   {0.0f, true, 0.0f},       {130.0f, false, 10.0f},
                          {130.0f, true, 58.0f}, {-130.0f, false, -10.0f}, {-130.0f, true, -58.0f},
                          {60.05f, false, 0.0f}, {72.05f, true, 0.0f},     {59.0f, false, 59.0f}};
    // The offset is measured in the block's own frame, whatever way the block faces.
    const eng::Quat frames[] = {eng::kIdentity,
                                eng::lookRotation(glm::normalize(eng::Vec3(1.0f, 2.0f, -3.0f)))};
    for (const eng::Quat& frame : frames) {
        for (const Case& c : cases) {
            eng::Vec3 local(std::cos(c.degrees * eng::kDegToRad), std::sin(c.degrees * eng::kDegToRad), 0.0f);
            // The factor 0.3 shows that only the corner's direction counts, not its distance from
            // the centre.
            EXPECT_NEAR(PlanetCreator::GetAngle(frame * (0.3f * local), c.penta, frame), c.expected, 1e-3f)
                << c.degrees << (c.penta ? " penta" : " hexa");
        }
    }
}

TEST(PlanetCreator, EveryPatternValueSelectsItsLayoutAndOthersTheSmallest) {
    PlanetCreator creator;
    const std::pair<int, size_t> cases[] = {{0, 32},  {1, 92},  {2, 122}, {3, 272},
                                            {4, 362}, {5, 812}, {6, 32},  {-1, 32}};
    for (const auto& [value, cells] : cases)
        EXPECT_EQ(PlanetCreator::StrToCoordinates(creator.GetPattern(static_cast<Pattern>(value))).size(),
                  cells)
            << value;
}

// The factor on a hexagon's model: 0.8 beside a pentagon, growing with the distance d to the nearest one
// over the largest distance A from a pentagon's placed centre to any cell's unscaled centre.
float hexagonFactor(const std::vector<BlockData>& cells, size_t index, float sizeScale) {
    // At least one pentagon is needed: without one, nearest stays infinite and largest stays 0,
    // and the result is no usable size. For a pentagon's own index nearest is 0, which gives the
    // lower bound of 0.8.
    float nearest = std::numeric_limits<float>::infinity();
    float largest = 0.0f;
    for (const BlockData& pentagon : cells) {
        if (!pentagon.isPenta)
            continue;
        const eng::Vec3 placed = pentagon.position * sizeScale;
        nearest = std::min(nearest, glm::distance(cells[index].position * sizeScale, placed));
        // This distance runs from a scaled centre to an unscaled one, unlike the one above, where
        // both ends are scaled. Scaling both here would cancel sizeScale out of the ratio, and the
        // expected sizes would no longer depend on the shell's radius.
        for (const BlockData& cell : cells)
            largest = std::max(largest, glm::distance(cell.position, placed));
    }
    return 0.8f + 0.2f * nearest / largest;
}

TEST(PlanetCreator, BlocksSitOnTheirShellFacingOutwardsWithTheirModelsScaled) {
    Planet planet;
    std::vector<BlockData> cells = PlanetCreator::StrToCoordinates(layoutTable("class1x1"));
    eng::Node& shell = planet.shell(0);
    // Blocks are matched to cells by index, so the shell has to list its children in layout order.
    ASSERT_EQ(shell.childCount(), cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        eng::Node& node = *shell.child(i);
        Block* block = node.getComponent<Block>();
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->isPenta, cells[i].isPenta) << i;
        EXPECT_LT(glm::distance(node.position(), cells[i].position * kSurfaceScale), 1e-5f) << i;
        EXPECT_LT(glm::distance(node.forward(), glm::normalize(cells[i].position)), 1e-5f) << i;

        const float model = node.child(0)->localScale().x;
        const float second = node.child(1)->localScale().x;
        if (block->isPenta) {
            // A pentagon is its own nearest pentagon, so its first child gets the bare 0.8: 0.8 *
            // 0.86 = 0.688. The second child keeps the full 0.86 and shares only the spin with the
            // first.
            EXPECT_NEAR(model, 0.8f * kPentaScale, 1e-5f) << i;
            EXPECT_NEAR(second, kPentaScale, 1e-6f) << i;
        } else {
            EXPECT_NEAR(model, kBlockScale * hexagonFactor(cells, i, kSurfaceScale), 1e-5f) << i;
            EXPECT_NEAR(second, kBlockScale, 1e-6f) << i;
        }
        EXPECT_EQ(node.child(0)->localRotation(), node.child(1)->localRotation()) << i;
    }
}

TEST(PlanetCreator, TheSpinPutsAModelCornerOnACellCornerPlusTheDefaultAngle) {
    std::vector<BlockData> cells = PlanetCreator::StrToCoordinates(layoutTable("class1x1"));
    for (float defaultAngle : {0.0f, 20.0f}) {
        Planet planet(nullptr, defaultAngle);
        eng::Node& shell = planet.shell(0);
        std::set<int> turns;
        for (size_t i = 0; i < cells.size(); ++i) {
            eng::Node& node = *shell.child(i);
            // The unit prism has a corner on its model's +x axis.
            eng::Vec3 modelCorner = node.child(0)->rotation() * eng::kRight;
            float nearest = 180.0f;
            for (const eng::Vec3& corner : cells[i].corners)
                nearest =
                    std::min(nearest, angleInPlane(modelCorner, corner - cells[i].position, node.forward()));
            // The nearest corner gives back the default angle only while that is under half a
            // step. With 20, a hexagon's closest corners lie 20 and 40 away and a pentagon's 20
            // and 52, so 20 wins; a default of 40 would read as 20 on a hexagon.
            EXPECT_NEAR(nearest, defaultAngle, 0.5f) << "cell " << i;
            float spin = eng::eulerAngles(node.child(0)->localRotation()).z;
            // Integer division drops the part of the spin that lines the corners up and leaves the
            // whole steps: a spin of 130 is turn 2 for a hexagon and turn 1 for a pentagon.
            turns.insert(static_cast<int>(std::lround(spin)) / (cells[i].isPenta ? 72 : 60));
        }
        EXPECT_GT(turns.size(), 2u) << "each block draws its own turn";
    }
}

// Each shell turns about its own axes: layer0's starting turn comes first, the shell's rotation after it.
TEST(PlanetCreator, ShellsAreTurnedCopiesOfLayer0AtTheirOwnRadius) {
    // A start other than the identity makes the order of the product visible: start * euler(...)
    // applies the shell's rotation within layer0's frame, and the reverse product would give
    // another orientation.
    const eng::Quat start = eng::euler(0.0f, 0.0f, 30.0f);
    Planet planet(R"([
        {"pattern": 5, "blockScale": 0.45, "pentaScale": 0.35, "surfaceScale": 5,
         "hexa": "blocks/Hex", "penta": "blocks/Penta", "rotation": [20, 40, 60]},
        {"pattern": 0, "blockScale": 0.9, "pentaScale": 0.8, "surfaceScale": 3,
         "hexa": "blocks/Hex", "penta": "blocks/Penta", "rotation": [0, 90, 0]}])",
                  0.0f, start);
    eng::Node& outer = planet.shell(0);
    eng::Node& inner = planet.shell(1);
    EXPECT_EQ(&outer, planet.game.scene().find("Small/Layer0"));
    EXPECT_EQ(inner.parent(), outer.parent());
    EXPECT_LT(eng::angleBetween(outer.localRotation(), start * eng::euler(20.0f, 40.0f, 60.0f)), 0.01f);
    EXPECT_LT(eng::angleBetween(inner.localRotation(), start * eng::euler(0.0f, 90.0f, 0.0f)), 0.01f);

    ASSERT_EQ(outer.childCount(), 812u);
    for (const auto& block : outer.children()) {
        float distance = glm::length(block->position());
        EXPECT_GT(distance, 4.98f);
        EXPECT_LE(distance, 5.0f);
    }
    // The 32 cells sit deeper than the 812 do: 0.927 of the scale 3 is 2.781, and the tolerance
    // allows from 2.744 to 2.818.
    ASSERT_EQ(inner.childCount(), 32u);
    for (const auto& block : inner.children())
        EXPECT_NEAR(glm::length(block->position()), 3.0f * 0.927f, 0.037f);
}

TEST(PlanetCreator, ASetRequestRebuildsThePlanetOnce) {
    Planet planet;
    // A copy of the list, since after the rebuild the shell lists the new blocks and the old ones
    // can't be reached through it.
    eng::NodeList before = planet.shell(0).children();
    planet.creator->createNewPlanet = true;
    planet.game.step();
    // The step takes the request back, which keeps a later step from building again. Exactly 32
    // children then means that the old blocks left the list instead of being joined by the new
    // ones.
    EXPECT_FALSE(planet.creator->createNewPlanet);
    eng::Node& shell = planet.shell(0);
    ASSERT_EQ(shell.childCount(), 32u);
    for (const auto& old : before)
        EXPECT_TRUE(old->isRemoved());
}

// The game's seed picks the look of a planet: the spins come from its stream, while the piles follow
// the planet's own seed whatever the game drew.
TEST(PlanetCreator, TheGameSeedSpinsTheBlocksAndThePlanetSeedPlacesThePiles) {
    struct Look {
        std::vector<eng::Quat> spins;
        std::vector<size_t> piles;
    };
    auto build = [](uint32_t gameSeed) {
        // The stream is shared by every game in the process, so it is seeded before this one
        // exists; otherwise the draws of an earlier build would shift the spins.
        eng::Random::shared().seed(gameSeed);
        PlanetGame game;
        game.load("Planet");
        game.stepPastResources();
        Look look;
        std::vector<Block*> blocks = PlanetGame::blocksBelow(*game.scene().find("Small/Layer0"));
        for (size_t i = 0; i < blocks.size(); ++i) {
            look.spins.push_back(blocks[i]->node().child(0)->localRotation());
            if (blocks[i]->resource)
                look.piles.push_back(i);
        }
        return look;
    };
    Look first = build(1);
    Look again = build(1);
    Look other = build(2);
    ASSERT_EQ(first.spins.size(), 32u);
    // Two empty lists would compare equal and prove nothing about the piles.
    ASSERT_FALSE(first.piles.empty());
    EXPECT_EQ(first.spins, again.spins);
    EXPECT_NE(first.spins, other.spins);
    EXPECT_EQ(first.piles, other.piles);
}

// A page builds the planet in pieces, handing the thread back between them; a seed must still lay the
// same planet (and draw the same numbers after it) as the frame that builds it at once.
TEST(PlanetCreator, ABuildInPiecesLaysThePlanetOfABuildInOneGo) {
    struct Laid {
        std::vector<eng::Vec3> positions;
        std::vector<eng::Quat> rotations;
        std::vector<eng::Quat> spins;
        std::vector<eng::Vec3> scales;
        std::vector<size_t> piles;
        int nextDraw = 0;
        // Starts at 1 because the call to stepFor that finishes the frame ends the loop without
        // being counted.
        int pieces = 1;
        double time = 0.0;
    };
    auto lay = [](bool inPieces) {
        eng::Random::shared().seed(7);
        PlanetGame game;
        game.engine().content().overrideField("PlanetCreator", "layerDatas", nlohmann::json::parse(R"([
            {"pattern": 2, "blockScale": 0.45, "pentaScale": 0.35, "surfaceScale": 2,
             "hexa": "blocks/Hex", "penta": "blocks/Penta", "rotation": [20, 40, 60]},
            {"pattern": 1, "blockScale": 0.9, "pentaScale": 0.8, "surfaceScale": 1.3,
             "hexa": "blocks/Hex", "penta": "blocks/Penta", "rotation": [0, 90, 0]}])"),
                                              true);
        game.load("Planet");
        Laid laid;
        if (inPieces) {
            // With a budget of 0 seconds the frame is cut up as finely as it allows; stepFor
            // returns false until the frame is done.
            while (!game.engine().stepFor(0.0))
                ++laid.pieces;
        } else {
            game.step();
        }
        // Read before the steps that follow, so it holds the time after the build frame alone: cut
        // into pieces, the build still has to count as one frame.
        laid.time = game.engine().clock().time();
        game.stepPastResources();
        std::vector<Block*> blocks = PlanetGame::blocksBelow(*game.scene().find("Small"));
        for (size_t i = 0; i < blocks.size(); ++i) {
            eng::Node& block = blocks[i]->node();
            laid.positions.push_back(block.position());
            laid.rotations.push_back(block.rotation());
            laid.spins.push_back(block.child(0)->localRotation());
            laid.scales.push_back(block.child(0)->localScale());
            if (blocks[i]->resource)
                laid.piles.push_back(i);
        }
        // One more draw at the end shows how far the stream has moved: had either way of building
        // taken a draw more or less, this number would almost surely differ.
        laid.nextDraw = eng::Random::shared().range(0, 1 << 30);
        return laid;
    };
    const Laid once = lay(false);
    const Laid pieces = lay(true);
    ASSERT_EQ(once.positions.size(), 122u + 92u + 1u);  // the core is a block too
    EXPECT_GT(pieces.pieces, 20);
    EXPECT_EQ(pieces.positions, once.positions);
    EXPECT_EQ(pieces.rotations, once.rotations);
    EXPECT_EQ(pieces.spins, once.spins);
    EXPECT_EQ(pieces.scales, once.scales);
    EXPECT_EQ(pieces.piles, once.piles);
    EXPECT_FALSE(once.piles.empty());
    EXPECT_EQ(pieces.nextDraw, once.nextDraw);
    EXPECT_EQ(pieces.time, once.time);
}

TEST(PlanetCreator, AShellWithoutPentagonsReportsEveryBlockAndKeepsItsSize) {
    Planet planet;
    std::vector<BlockData> hexagons;
    for (const BlockData& cell : PlanetCreator::StrToCoordinates(layoutTable("class1x1")))
        if (!cell.isPenta)
            hexagons.push_back(cell);
    auto layer = planet.game.scene().createNode("Hexagons");
    const auto& hexa = planet.creator->layerDatas[0].hexa;
    // Cleared after the planet was built, so the count covers this call alone: one message for
    // each of the 20 hexagons among the 32 cells.
    eng::Log::clear();
    planet.creator->CreateLayer(hexagons, 3.0f, 0.5f, 0.5f, hexa, hexa, *layer);
    EXPECT_EQ(eng::Log::count("No pentagon found"), 20);
    // With no pentagon to measure from, the distance factor is left out and the model keeps the
    // plain 0.5.
    for (const auto& block : layer->children())
        EXPECT_FLOAT_EQ(block->child(0)->localScale().x, 0.5f);
}

}  // namespace
}  // namespace game
