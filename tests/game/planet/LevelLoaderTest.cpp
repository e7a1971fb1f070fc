// Level selection: the stored level picks the planet and price tag; continue removes the planet and
// moves the stored level, universe level and universe scale on.

#include <gtest/gtest.h>

#include <set>

#include "core/Hub.h"
#include "engine/math/Random.h"
#include "engine/platform/Log.h"
#include "engine/render/ScreenImage.h"
#include "engine/scene/JsonFields.h"
#include "game/PlanetGame.h"
#include "planet/LevelLoader.h"
#include "planet/Resource.h"
#include "planet/ResourceCreator.h"
#include "shop/Price.h"

namespace game {
namespace {

// The fixture's five levels: Level0 to Level4, univerScale 1 + index except Level4 (the default 6.2);
// Level0 and Level1 are tutorial levels that never loop.
struct Levels {
    PlanetGame game;
    LevelLoader* loader = nullptr;

    explicit Levels(int storedLevel, int universeLevel = 0, int fixedLevelId = -1,
                    const char* scene = "Main") {
        game.storeProgress(storedLevel, universeLevel);
        game.engine().content().overrideField("LevelLoader", "fixedLevelId", fixedLevelId, true);
        game.load(scene);
        loader = game.scene().find("Levels")->getComponent<LevelLoader>();
        game.step();
    }
    DataHandler& store() const { return *DataHandler::Instance(); }
    void continueClick() {
        Hub::emit(HubEvent::ContinueClick);
        game.step();
    }
};

struct LevelCase {
    int stored;
    int fixedLevelId;
    const char* played;
    int storedAfterContinue;
};

TEST(LevelLoader, TheStoredLevelPlaysAndContinueStoresTheNext) {
    const LevelCase cases[] = {
        {3, -1, "Level3", 4},
        {0, -1, "Level0", 1},
        {-2, -1, "Level0", 1},  // a negative level plays the first
        {0, 2, "Level2", 1},    // a fixed level plays, the stored one still advances
    };
    for (const LevelCase& c : cases) {
        Levels levels(c.stored, 0, c.fixedLevelId);
        eng::Node* planet = levels.game.scene().find(c.played);
        ASSERT_NE(planet, nullptr) << c.played;
        EXPECT_EQ(levels.loader->currentPlanet(), planet->getComponent<PlanetCreator>());
        EXPECT_EQ(levels.game.scene().find("EditingPlanet"), nullptr);
        EXPECT_EQ(planet->childByName("Layer0")->childCount(), 32u);

        levels.continueClick();
        EXPECT_EQ(levels.game.scene().find(c.played), nullptr) << "continue removes the planet";
        EXPECT_EQ(levels.store().GetInt(DataType::Level), c.storedAfterContinue) << c.played;
    }
}

TEST(LevelLoader, TheEditingPlanetLeavesWithoutBuildingItsShells) {
    PlanetGame game;
    game.load("Main");
    std::shared_ptr<eng::Node> editing = game.scene().find("EditingPlanet")->shared_from_this();
    EXPECT_FALSE(editing->activeSelf());
    game.step();
    EXPECT_TRUE(editing->isRemoved());
    EXPECT_EQ(editing->childByName("Layer0")->childCount(), 0u);
}

TEST(LevelLoader, TheLevelsPriceTagTakesThePlaceholdersPlace) {
    Levels levels(1);
    eng::Node* coreBase = levels.game.scene().find("Level1/CoreBase");
    ASSERT_NE(coreBase, nullptr);
    ASSERT_EQ(coreBase->childCount(), 1u);
    EXPECT_EQ(coreBase->child(0)->name(), "Tag");
    EXPECT_NE(coreBase->child(0)->getComponent<Price>(), nullptr);
    EXPECT_NEAR(coreBase->child(0)->position().y, 0.2f, 1e-6f);
}

TEST(LevelLoader, PastTheLastLevelALoopingLevelIsDrawnPossiblyTheSameAgain) {
    std::set<int> drawn;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        Levels levels(4);
        eng::Random::shared().seed(seed);
        levels.continueClick();
        int next = levels.store().GetInt(DataType::Level);
        EXPECT_GE(next, 2) << "levels 0 and 1 never loop";
        EXPECT_LE(next, 4);
        drawn.insert(next);
    }
    EXPECT_EQ(drawn, (std::set<int>{2, 3, 4}));
}

// Only the first and the last level loop here, so a draw that misses either end of the list shows.
TEST(LevelLoader, TheLoopingDrawReachesBothEndsOfTheList) {
    std::set<int> drawn;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        Levels levels(4, 0, -1, "EndsLoop");
        eng::Random::shared().seed(seed);
        levels.continueClick();
        drawn.insert(levels.store().GetInt(DataType::Level));
    }
    EXPECT_EQ(drawn, (std::set<int>{0, 4}));
}

TEST(LevelLoader, AStoredLevelBeyondTheListPlaysTheLastWithAnErrorLine) {
    Levels levels(9);
    EXPECT_NE(levels.game.scene().find("Level4"), nullptr);
    EXPECT_TRUE(eng::Log::contains("The stored level 9 is outside the 5 levels; playing level 4",
                                   eng::LogLevel::Error));
    levels.continueClick();
    EXPECT_GE(levels.store().GetInt(DataType::Level), 2);
}

// The last level is the list's own; one past it is the first that is not.
TEST(LevelLoader, TheEndOfTheListIsExact) {
    for (int fixed : {-1, 4}) {
        Levels last(fixed < 0 ? 4 : 0, 0, fixed);
        EXPECT_NE(last.game.scene().find("Level4"), nullptr);
        for (const eng::LogLine& line : eng::Log::lines())
            EXPECT_EQ(line.text.find("is outside"), std::string::npos) << line.text;
    }
    Levels storedPast(5);
    EXPECT_TRUE(eng::Log::contains("The stored level 5 is outside the 5 levels; playing level 4",
                                   eng::LogLevel::Error));
    Levels fixedPast(0, 0, 5);
    EXPECT_TRUE(eng::Log::contains("The fixedLevelId 5 is outside the 5 levels; playing level 4",
                                   eng::LogLevel::Error));
    EXPECT_NE(fixedPast.game.scene().find("Level4"), nullptr);
}

TEST(LevelLoader, ContinueMovesTheUniverseLevelAndStoresTheNextPlanetsScale) {
    struct Case {
        int stored;
        int universeLevel;
        int universeLevelAfter;
        float scaleAfter;
    };
    const Case cases[] = {
        {0, 2, 3, 2.0f},  // Level1's univerScale
        {3, 5, 0, 6.2f},  // the last of six universe planets wraps; Level4 keeps the default scale
    };
    for (const Case& c : cases) {
        Levels levels(c.stored, c.universeLevel);
        levels.continueClick();
        EXPECT_EQ(levels.store().GetInt(DataType::UniverseLevel), c.universeLevelAfter);
        EXPECT_FLOAT_EQ(levels.store().GetFloat(DataType::UniverseScale), c.scaleAfter);
    }
}

TEST(LevelLoader, ALevelListThatCannotLoopIsRefusedWhenTheSceneLoads) {
    PlanetGame game;
    try {
        game.load("AllNoLooping");
        FAIL() << "the scene loaded";
    } catch (const eng::ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("every level has noLooping on"), std::string::npos) << e.what();
    }
}

// Each level is checked when the scene loads, so a spoiled one far down the list ends the run at once.
TEST(LevelLoader, ALevelWithoutItsPlanetBuilderOrItsPriceIsRefusedWhenTheSceneLoads) {
    struct Case {
        nlohmann::json levels;
        std::string expected;
    };
    // Each level is written out whole, since the scene's own entries are only overridden key by key.
    auto level = [](nlohmann::json planet, nlohmann::json price) {
        return nlohmann::json{{"planet", planet}, {"price", price}, {"noLooping", false}};
    };
    const nlohmann::json good = level("planets/Level0", "price/Tag");
    const Case cases[] = {
        {{good, level("price/Tag", "price/Tag")},
         "LevelLoader on Levels: level 1's planet price/Tag has no PlanetCreator"},
        {{good, good, level(nullptr, "price/Tag")}, "LevelLoader on Levels: level 2 has no planet"},
        {{level("planets/Level0", "planets/Level1")},
         "LevelLoader on Levels: level 0's price tag planets/Level1 has no Price"},
        {{good, level("planets/Level1", nullptr)}, "LevelLoader on Levels: level 1 has no price tag"},
    };
    for (const Case& c : cases) {
        PlanetGame game;
        game.engine().content().overrideField("LevelLoader", "levelData", c.levels, true);
        try {
            game.load("Main");
            ADD_FAILURE() << "the scene loaded with " << c.levels.dump();
        } catch (const eng::ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

TEST(LevelLoader, WithoutGenerateTheSceneKeepsItsPlanetAndItsProgress) {
    Levels levels(3, 1, -1, "Editing");
    EXPECT_NE(levels.game.scene().find("EditingPlanet"), nullptr);
    EXPECT_EQ(levels.game.scene().find("Level3"), nullptr);
    EXPECT_EQ(levels.loader->currentPlanet(), nullptr);
    levels.continueClick();
    EXPECT_NE(levels.game.scene().find("EditingPlanet"), nullptr);
    EXPECT_EQ(levels.store().GetInt(DataType::Level), 3);
    EXPECT_EQ(levels.store().GetInt(DataType::UniverseLevel), 1);
}

}  // namespace
}  // namespace game

namespace game {
namespace {

// The game's own level list: every planet builds without an error line and hides more than one kind of
// resource, none of them in its core; only the first levels are kept out of the loop.
TEST(LevelLoader, EveryLevelOfTheGameBuildsItsPlanetWithMixedPiles) {
    eng::TestEngine t(1.0 / 60.0, gameComponentRegistry());
    auto& content = t.engine().content();
    const LevelLoader* list = content.loadTemplate("levels/LevelLoader").root()->getComponent<LevelLoader>();
    ASSERT_NE(list, nullptr);
    ASSERT_GE(list->levelData.size(), 12u);
    EXPECT_TRUE(list->generate);
    size_t previousBlocks = 0;
    bool looping = false;
    for (const LevelData& level : list->levelData) {
        EXPECT_TRUE(!looping || !level.noLooping)
            << level.planet.name() << ": only the first levels skip the loop";
        looping |= !level.noLooping;

        eng::Scene& scene = t.engine().resetScene("Level");
        auto hub = scene.createNode("Hub");
        hub->addComponent<Hub>();
        hub->addComponent<DataHandler>();
        auto& creator = hub->addComponent<ResourceCreator>();
        for (ResourceType type : {ResourceType::Gold, ResourceType::Blue, ResourceType::Purple})
            creator.resources.push_back(
                {type, content.loadTemplate(std::string("resources/") + resourceTypeName(type))});
        // What the planet's victory sequence looks for in the main scene.
        scene.createNode("CameraPivot");
        scene.createNode("BackgroundImage", scene.createNode("Canvas").get())
            ->addComponent<eng::ScreenImage>();
        eng::Log::clear();
        auto planet = scene.instantiate(level.planet);
        t.step(8);
        for (const eng::LogLine& line : eng::Log::lines())
            EXPECT_NE(line.level, eng::LogLevel::Error) << level.planet.name() << ": " << line.text;

        std::vector<Block*> blocks = PlanetGame::blocksBelow(*planet);
        std::set<ResourceType> kinds;
        for (Block* block : blocks) {
            if (block->resource)
                kinds.insert(block->resource->resourceType);
            if (block->isCore) {
                EXPECT_FALSE(block->resource) << level.planet.name();
            }
        }
        EXPECT_GE(kinds.size(), 2u) << level.planet.name();
        EXPECT_GE(blocks.size(), previousBlocks) << level.planet.name() << ": levels grow";
        previousBlocks = blocks.size();
    }
    EXPECT_TRUE(looping);
}

}  // namespace
}  // namespace game
