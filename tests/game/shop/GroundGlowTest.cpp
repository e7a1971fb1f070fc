#include <gtest/gtest.h>

#include "core/Hub.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "game/BlockGame.h"
#include "shop/GroundGlow.h"

namespace game {
namespace {

using eng::Vec3;

// A glow of radius 1 hovering 0.3 over a floor, as under the stand; the floor is one block, 4 wide,
// moved about or taken away as digging and blasts would.
TEST(GroundGlow, ShowsOnlyWhileTheGroundUnderItsCentreAndRimIsWithinReach) {
    struct Case {
        const char* what;
        Vec3 floorTop;  // the centre of the block's top face; none when y is 0
        bool shown;
    } cases[] = {
        {"whole ground", {0.0f, 9.7f, 0.0f}, true},
        {"the stand sank and the ground is just within reach", {0.0f, 9.55f, 0.0f}, true},
        {"a crater under it", {0.0f, 8.7f, 0.0f}, false},
        {"its centre over ground, its rim past the edge of a hole", {1.5f, 9.7f, 0.0f}, false},
        {"dug away", {0.0f, 0.0f, 0.0f}, false},
        {"ground back under it", {0.0f, 9.7f, 0.0f}, true},
    };
    BlockGame game;
    auto glow = game.scene().createNode("HoverGlow");
    glow->setPosition({0.0f, 10.0f, 0.0f});
    eng::MeshRenderer& disc = glow->addComponent<eng::MeshRenderer>();
    GroundGlow& ground = glow->addComponent<GroundGlow>();
    ground.radius = 1.0f;
    ground.maxGap = 0.5f;
    auto floor = game.scene().createNode("Block");
    floor->attach(eng::Collider::box({4.0f, 1.0f, 4.0f}, "Target"));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        floor->setActive(c.floorTop.y != 0.0f);
        floor->setPosition(c.floorTop - Vec3(0.0f, 0.5f, 0.0f));
        game.step(7);  // it looks ten times a second
        EXPECT_EQ(ground.isShown(), c.shown);
        EXPECT_EQ(disc.enabled(), c.shown);
    }
}

TEST(GroundGlow, GoesOutForGoodWhenTheCoreExplodes) {
    BlockGame game;
    auto glow = game.scene().createNode("HoverGlow");
    glow->setPosition({0.0f, 10.0f, 0.0f});
    eng::MeshRenderer& disc = glow->addComponent<eng::MeshRenderer>();
    GroundGlow& ground = glow->addComponent<GroundGlow>();
    auto floor = game.scene().createNode("Block");
    floor->attach(eng::Collider::box({4.0f, 1.0f, 4.0f}, "Target"));
    floor->setPosition({0.0f, 9.2f, 0.0f});
    game.step(7);
    ASSERT_TRUE(ground.isShown());
    Hub::emit(HubEvent::CoreExplosionBegin);
    game.step(14);
    EXPECT_FALSE(ground.isShown());
    EXPECT_FALSE(disc.enabled());
}

}  // namespace
}  // namespace game
