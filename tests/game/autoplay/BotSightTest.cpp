// The autoplay bot keeps its taps and the presses that start its walks clear of the overlay's buttons, so
// it never pauses or mutes the game by accident: a toolkit fixture with a centred column of buttons.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "TestEngine.h"
#include "app/GameComponents.h"
#include "autoplay/BotSight.h"
#include "core/Hub.h"
#include "engine/scene/Engine.h"
#include "engine/ui/UIDocument.h"
#include "engine/ui/UIScreen.h"
#include "mining/Block.h"
#include "planet/PlanetCreator.h"

namespace game {
namespace {

TEST(BotSight, PressesNearAShownOverlayButtonAreAvoided) {
    eng::EngineConfig config;
    config.fixedDelta = 0.01;
    config.contentDir = COREBREAKER_FIXTURES_DIR "/ui";
    config.dataDir = eng::TestEngine::makeTempDir();
    eng::Engine engine(config, gameComponentRegistry());
    engine.setScreenSize({1080.0f, 1920.0f});
    auto overlay = std::make_shared<eng::Node>("Overlay");
    overlay->addComponent<eng::UIDocument>().source = "hud.xml";
    engine.scene().add(overlay);
    engine.step();

    auto play = engine.scene().service<eng::UIScreen>().shownButtonRect("PlayButton");
    ASSERT_TRUE(play.has_value());
    BotSight sight(engine.scene());
    struct Case {
        const char* where;
        eng::Vec2 at;
        bool avoided;
    };
    const Case cases[] = {
        {"on the button", play->center(), true},
        {"just right of it", {play->max.x + 10.0f, play->center().y}, true},
        {"just below it", {play->center().x, play->min.y - 10.0f}, true},
        {"well clear of it, at the screen's right edge", {1060.0f, play->center().y}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sight.nearOverlayButton(c.at), c.avoided) << c.where;
}

// A planet of the game's own content: each block is covered by the one above it, and that one by the
// block above it in turn, so the chain of a block of the innermost shell climbs to the surface.
TEST(BotSight, ACoverChainClimbsEveryShellAboveTheBlock) {
    eng::EngineConfig config;
    config.fixedDelta = 1.0 / 60.0;
    config.dataDir = eng::TestEngine::makeTempDir();
    eng::Engine engine(config, gameComponentRegistry());
    eng::Scene& scene = engine.resetScene("Covers");
    scene.createNode("Hub")->addComponent<Hub>();
    auto planetNode = scene.instantiate(engine.content().loadTemplate("planets/Planet12"));
    engine.step();
    auto& planet = *planetNode->getComponent<PlanetCreator>();
    ASSERT_GE(planet.layers().size(), 3u);
    auto shellBlocks = [](const eng::NodeRef& shell) {
        std::vector<Block*> blocks;
        shell.get()->getComponentsInChildren(blocks);
        return blocks;
    };
    auto shellOf = [&](const Block* block) {
        for (size_t index = 0; index < planet.layers().size(); ++index)
            if (block->node().parent() == planet.layers()[index].get())
                return static_cast<int>(index);
        return -1;
    };
    BotSight sight(scene);
    Block* surface = shellBlocks(planet.layers().front()).front();
    Block* deep = shellBlocks(planet.layers().back()).front();

    std::vector<Block*> chain = sight.coverChain(*deep);
    std::set<int> shells;
    for (Block* cover : chain)
        shells.insert(shellOf(cover));
    std::set<int> above;
    for (int index = 0; index + 1 < static_cast<int>(planet.layers().size()); ++index)
        above.insert(index);
    EXPECT_EQ(shells, above) << "every shell above the block, and only those";
    EXPECT_EQ(std::set<Block*>(chain.begin(), chain.end()).size(), chain.size()) << "a cover is listed once";
    EXPECT_TRUE(sight.coverChain(*surface).empty()) << "nothing covers the surface";
}

}  // namespace
}  // namespace game
