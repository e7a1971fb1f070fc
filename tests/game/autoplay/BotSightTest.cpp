// The autoplay bot keeps its taps and the presses that start its walks clear of the overlay's buttons, so
// it never pauses or mutes the game by accident: a toolkit fixture with a centred column of buttons.

#include <gtest/gtest.h>

#include "TestEngine.h"
#include "app/GameComponents.h"
#include "autoplay/BotSight.h"
#include "engine/scene/Engine.h"
#include "engine/ui/UIDocument.h"
#include "engine/ui/UIScreen.h"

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

}  // namespace
}  // namespace game
