/*
 * Builds a planet, a camera rig and a background image in code, then sends level events through
 * the hub and checks how the planet answers. VictoryScene fills in the references a level would
 * otherwise supply, and its raw pointers lend the tests the nodes and components that the scene
 * owns. One test swaps the price tag and shows that a lost level changes nothing. The other
 * follows the victory along a clock that starts at CoreExplosionBegin.
 */
#include <gtest/gtest.h>

#include "BlockGame.h"
#include "camera/Planet.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ScreenImage.h"
#include "shop/Price.h"

namespace game {
namespace {

using eng::Vec3;

constexpr const char* kPicture = "textures/victory_background.png";

// A level's scene as far as the victory needs it: the camera rig, the background image and a planet
// whose core base comes from the game's template.
struct VictoryScene {
    explicit VictoryScene(BlockGame& game) {
        eng::Scene& scene = game.scene();
        pivot = scene.createNode("CameraPivot").get();
        // The rig's turn differs from the planet's, so the base has to rotate for the later check
        // that it faces the rig to pass.
        pivot->setRotation(eng::euler(30.0f, 40.0f, 10.0f));
        auto canvas = scene.createNode("Canvas");
        background = &scene.createNode("BackgroundImage", canvas.get())->addComponent<eng::ScreenImage>();
        auto root = scene.createNode("Planet");
        root->setPose({1.0f, 2.0f, 3.0f}, eng::euler(0.0f, 70.0f, 0.0f));
        // The parts are looked up by name and dereferenced at once, so the template must hold
        // Nugget1, Nugget2, Confetti and PriceTag under exactly these names.
        eng::Node& base =
            *scene.instantiate(game.engine().content().loadTemplate("planet/CoreBase"), root.get());
        planet = &root->addComponent<Planet>();
        planet->coreBase = base.shared_from_this();
        planet->nugget1 = base.find("Nugget1")->shared_from_this();
        planet->nugget2 = base.find("Nugget2")->shared_from_this();
        planet->confetti = base.find("Confetti")->getShared<eng::ParticleSystem>();
        planet->price = base.find("PriceTag")->getShared<Price>();
        planet->winBackgroundTexture = kPicture;
    }

    eng::Node* pivot;
    eng::ScreenImage* background;
    Planet* planet;
};

TEST(Victory, TheLevelsTagTakesThePlaceholdersPlaceAndNothingHappensWithoutAVictory) {
    BlockGame game;
    VictoryScene level(game);
    // The placeholder and its pose are taken first, because SetPrice makes planet->price point to
    // the new tag.
    eng::Node& placeholder = level.planet->price->node();
    Vec3 seat = placeholder.position();
    eng::Quat turn = placeholder.rotation();
    Price& tag = *game.spawn("price/Coin", {10.0f, 0.0f, 0.0f}).getComponent<Price>();

    level.planet->SetPrice(tag);
    EXPECT_EQ(tag.node().parent(), level.planet->coreBase.get());
    EXPECT_LT(glm::distance(tag.node().position(), seat), 1e-5f);
    EXPECT_LT(eng::angleBetween(tag.node().rotation(), turn), 1e-2f);
    EXPECT_EQ(level.planet->price.get(), &tag);
    // This shared reference keeps the placeholder's node alive through the step, so that isRemoved
    // can still be asked afterwards.
    auto old = placeholder.shared_from_this();
    game.step();
    EXPECT_TRUE(old->isRemoved());

    Hub::emit(HubEvent::LevelFailed);
    game.step(300);
    EXPECT_EQ(level.background->getImage(), "");
    EXPECT_FALSE(level.planet->confetti->isPlaying());
    EXPECT_EQ(tag.node().localScale(), Vec3(1.0f));
}

TEST(Victory, NuggetsOpenAt1_8SecondsConfettiAndBackgroundFollowAt2_4AndTheTagGrows) {
    BlockGame game;
    VictoryScene level(game);
    game.step();
    eng::Node& base = *level.planet->coreBase;
    eng::Node& nugget1 = *level.planet->nugget1;
    eng::Node& nugget2 = *level.planet->nugget2;
    eng::Node& tag = level.planet->price->node();
    eng::Quat rest = nugget1.localRotation();

    Hub::emit(HubEvent::CoreExplosionBegin);
    double boomAt = game.time();
    // No step has run since the emit, so the base must turn within the event itself.
    EXPECT_LT(eng::angleBetween(base.rotation(), level.pivot->rotation()), 1e-2f) << "faces the camera rig";

    // The sample times sit 0.05 s either side of an expected moment where the start matters: 1.75
    // comes before the nuggets' 1.8, and 2.35 and 2.45 enclose the 2.4 of the picture and the
    // confetti.
    game.stepUntil(boomAt, 1.75);
    EXPECT_EQ(nugget1.localRotation(), rest);
    game.stepUntil(boomAt, 2.0);
    EXPECT_GT(eng::angleBetween(nugget1.localRotation(), rest), 0.5f) << "swinging";

    game.stepUntil(boomAt, 2.35);
    EXPECT_EQ(level.background->getImage(), "") << "not at the start of the nuggets' swing";
    EXPECT_FALSE(level.planet->confetti->isPlaying());
    EXPECT_EQ(tag.localScale(), Vec3(1.0f));
    game.stepUntil(boomAt, 2.45);
    EXPECT_EQ(level.background->getImage(), kPicture);
    EXPECT_TRUE(level.planet->confetti->isPlaying());

    game.stepUntil(boomAt, 2.9);
    EXPECT_LT(eng::angleBetween(nugget1.localRotation(), eng::euler(0.0f, 0.0f, 90.0f)), 1e-2f);
    EXPECT_LT(eng::angleBetween(nugget2.localRotation(), eng::euler(0.0f, 0.0f, -90.0f)), 1e-2f);
    game.stepUntil(boomAt, 3.45);
    EXPECT_LT(glm::distance(tag.localScale(), Vec3(3.0f)), 1e-4f);
}

}  // namespace
}  // namespace game
