// The victory as a player sees it on every level and phone, however deep the miner had dug: the reward,
// a coin beside its "+N", stands whole in view clear of the overlay (the victory text, the continue button),
// with the opened nuggets beside it, and the opening nuggets never cover it.

#include <gtest/gtest.h>

#include "TestEngine.h"
#include "app/GameComponents.h"
#include "camera/victory/Planet.h"
#include "core/Constants.h"
#include "core/DataHandler.h"
#include "core/Hub.h"
#include "engine/render/Camera.h"
#include "engine/scene/Node.h"
#include "engine/ui/UIDocument.h"
#include "game/ScreenFootprint.h"
#include "planet/LevelLoader.h"
#include "planet/PlanetCreator.h"

namespace game {
namespace {

constexpr int kLevels = 12;

struct VictoryView {
    explicit VictoryView(int level) : t(1.0 / 60.0, gameComponentRegistry()) {
        t.engine().loadSceneNow("Main");
        DataHandler::Instance()->SetData(DataType::Level, level);
        t.engine().loadSceneNow("Main");
        t.step(60);
        PlanetCreator* creator = t.scene().find("LevelLoader")->getComponent<LevelLoader>()->currentPlanet();
        planet = creator->node().getComponent<Planet>();
        camera = eng::Camera::main(t.scene());
        // The miner has dug down to the core, and the camera has sunk with it.
        eng::Node* body = t.scene().find("Miner/Body");
        float coreRadius = creator->node().find("Core")->lossyScale().y;
        body->setLocalPosition({0.0f, coreRadius + 0.3f, 0.0f});
        t.step();
        Hub::emit(HubEvent::CoreExplosionBegin);
        boomAt = t.engine().clock().time();
    }
    void stepTo(double seconds) {
        while (t.engine().clock().time() - boomAt < seconds - 1e-6)
            t.step();
    }
    ScreenBox footprintOf(const char* part, eng::Vec2 screen) {
        return screenFootprint(*planet->price->node().find(part), *camera, screen);
    }
    ScreenBox reward(eng::Vec2 screen) { return screenFootprint(planet->price->node(), *camera, screen); }
    std::vector<OverlayPart> overlay(eng::Vec2 screen) {
        return paintedOverlay(t.scene().find("Canvas")->getComponent<eng::UIDocument>()->root(), screen);
    }

    eng::TestEngine t;
    Planet* planet = nullptr;
    eng::Camera* camera = nullptr;
    double boomAt = 0.0;
};

TEST(VictoryFraming, TheRewardStandsWholeBesideItsCoinClearOfTheOverlayOnEveryLevelAndPhone) {
    for (int level = 0; level < kLevels; ++level) {
        VictoryView view(level);
        view.stepTo(3.5);
        for (eng::Vec2 screen : phoneScreens()) {
            SCOPED_TRACE(::testing::Message()
                         << "level " << level + 1 << ", " << screen.x << "x" << screen.y);
            ScreenBox reward = view.reward(screen);
            ScreenBox coin = view.footprintOf("Coin", screen);
            ScreenBox text = view.footprintOf("Text", screen);
            float margin = 0.04f * screen.x;
            EXPECT_TRUE(reward.insideScreen(screen, margin)) << reward;
            // The camera turns where the dig left it, so after a deep dig the opened nuggets may reach
            // past the screen's sides; they stay beside the reward, most of each in view.
            ScreenBox opened = screenFootprint(*view.planet->coreBase, *view.camera, screen);
            EXPECT_TRUE(opened.insideScreen(screen, -0.15f * screen.x))
                << "the nuggets beside it too: " << opened;
            EXPECT_FALSE(coin.overlaps(text)) << "coin " << coin << ", text " << text;
            EXPECT_LT(coin.max.x, text.min.x) << "the coin goes before the number";
            EXPECT_GT(reward.max.x - reward.min.x, 0.35f * std::min(screen.x, 0.5625f * screen.y))
                << "big enough to read as the reward";
            for (const OverlayPart& over : view.overlay(screen))
                EXPECT_FALSE(reward.overlaps(over.box)) << "under " << over.name;
        }
    }
}

// From the moment the reward starts to grow until the continue button shows.
TEST(VictoryFraming, TheOpeningNuggetsNeverCoverTheReward) {
    const eng::Vec2 screen{540.0f, 960.0f};
    for (int level : {0, 5, 11}) {
        VictoryView view(level);
        eng::Node& nugget1 = *view.planet->nugget1;
        eng::Node& nugget2 = *view.planet->nugget2;
        for (double at = Constants::CoreExplosionDuration * Planet::kNuggetOpening + Planet::kTagGrowthDelay;
             at <= 3.5; at += 0.05) {
            view.stepTo(at);
            SCOPED_TRACE(::testing::Message() << "level " << level + 1 << ", " << at << " s");
            ScreenBox reward = view.reward(screen);
            ScreenBox left = screenFootprint(nugget1, *view.camera, screen);
            ScreenBox right = screenFootprint(nugget2, *view.camera, screen);
            EXPECT_FALSE(reward.overlaps(left)) << "reward " << reward << ", nugget " << left;
            EXPECT_FALSE(reward.overlaps(right)) << "reward " << reward << ", nugget " << right;
        }
    }
}

}  // namespace
}  // namespace game
