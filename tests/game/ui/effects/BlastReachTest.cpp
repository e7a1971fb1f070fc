#include <gtest/gtest.h>

#include "core/Hub.h"
#include "engine/render/Camera.h"
#include "game/MainSceneGame.h"
#include "mining/Dynamite.h"
#include "mining/DynamiteOrder.h"
#include "mining/Player.h"
#include "ui/AimPreview.h"
#include "ui/effects/BlastReach.h"

namespace game {
namespace {

using eng::Vec3;

// The block beside the miner on the first level, where a new player's first tap tends to go: its blast
// throws the miner off the planet.
const Vec3 kBesideTheMiner{0.54f, 1.18f, 0.10f};

struct Stick {
    Dynamite* dynamite;
    BlastReach* reach;
};

// Orders a stick at `point` as a tap would and returns it, thrown or about to be.
Stick order(MainSceneGame& game, const Vec3& point) {
    Player& miner = game.component<Player>("Miner");
    Dynamite* stick = miner.dynamitePackContent().back().get();
    Hub::emit(HubEvent::ThrowDynamite, DynamiteOrder{point, glm::normalize(point)});
    game.t.step();
    return {stick, stick->reach()};
}

// From the order to the bang the stick's reach stands on its target, red while the miner is inside,
// so a player has the whole flight to walk out of it.
TEST(BlastReach, MarksTheTargetFromTheOrderToTheBangAndWarnsWhileTheMinerIsInside) {
    MainSceneGame game;
    Stick stick = order(game, kBesideTheMiner);
    ASSERT_NE(stick.reach, nullptr);
    EXPECT_TRUE(stick.reach->node().activeInHierarchy());
    EXPECT_NEAR(glm::distance(stick.reach->node().position(), kBesideTheMiner), 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(stick.reach->radius(), stick.dynamite->explosionRadius);
    EXPECT_TRUE(stick.reach->warns());

    auto reachNode = stick.reach->node().shared_from_this();
    int failures = 0;
    Hub::on(HubEvent::LevelFailed, HubCallback::function([&](const std::any&) { ++failures; }));
    int frames = 0;
    for (; frames < 180 && !reachNode->isRemoved(); ++frames)
        game.t.step();
    EXPECT_GT(frames * MainSceneGame::kDt, Dynamite::kFlightDuration) << "the reach stands the whole flight";
    EXPECT_TRUE(reachNode->isRemoved()) << "the reach goes with the bang";
    game.t.step(Dynamite::kMaxBlastPasses + 1);
    EXPECT_EQ(failures, 1) << "the warning told the truth";
}

TEST(BlastReach, StaysCalmForATargetClearOfTheMiner) {
    MainSceneGame game;
    Player& miner = game.component<Player>("Miner");
    Stick stick = order(game, -miner.body->position());  // the far side of the planet
    ASSERT_NE(stick.reach, nullptr);
    EXPECT_FALSE(stick.reach->warns());
}

// A finger resting on a block shows what a tap there would do; once it drags it walks, not aims.
TEST(AimPreview, AFingerOnABlockPreviewsTheReachAndADragTakesItAway) {
    MainSceneGame game;
    eng::Camera* camera = eng::Camera::main(game.scene());
    ASSERT_NE(camera, nullptr);
    eng::Vec3 screen = camera->worldToScreenPoint(kBesideTheMiner);
    BlastReach* preview = game.component<AimPreview>("AimPreview").reach();
    ASSERT_NE(preview, nullptr);
    EXPECT_FALSE(preview->node().activeInHierarchy());

    eng::Input& input = game.t.engine().input();
    auto frame = [&](auto feed) {
        input.beginFrame();
        feed();
        game.t.step();
    };
    frame([&] {
        input.mousePosition = {screen.x, screen.y, 0.0f};
        input.pressMouse(0);
    });
    EXPECT_TRUE(preview->node().activeInHierarchy());
    EXPECT_LT(glm::distance(preview->node().position(), kBesideTheMiner), 0.2f);
    EXPECT_TRUE(preview->warns()) << "the first tap a player tends to make would throw the miner off";

    frame([&] { input.mousePosition = {screen.x + 40.0f, screen.y, 0.0f}; });
    EXPECT_FALSE(preview->node().activeInHierarchy());
    frame([&] { input.releaseMouse(0); });
    EXPECT_FALSE(preview->node().activeInHierarchy());
    EXPECT_EQ(game.component<Player>("Miner").dynamitePackContent().size(), 3u) << "a drag throws nothing";
}

}  // namespace
}  // namespace game
