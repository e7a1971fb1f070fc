/*
 * Checks when each step of the victory happens, in two ways. The first tests build a small scene
 * by hand, send CoreExplosionBegin through the Hub and step the clock to chosen times after it,
 * reading turns, scales, confetti and background along the way. Where a test looks at the growing
 * reward, SetPrice and one step come before the event. The last test runs the real binary for a
 * number of fixed frames and reads its JSON dump and screenshot, so it compares separate runs, not
 * moments of one run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>

#include "camera/victory/Planet.h"
#include "e2e/BinaryRun.h"
#include "engine/render/Image.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ScreenImage.h"
#include "engine/tween/Tweens.h"
#include "game/BlockGame.h"
#include "shop/Price.h"

namespace game {
namespace {

using eng::Vec3;

constexpr const char* kPicture = "textures/victory_background.jpg";

// A level's scene as far as the victory needs it: the camera rig, the background image and a planet
// whose core base comes from the game's template.
struct VictoryScene {
    explicit VictoryScene(BlockGame& game) {
        eng::Scene& scene = game.scene();
        pivot = scene.createNode("CameraPivot").get();
        // The rig is turned about three axes and the planet below by 70 degrees about y alone, so
        // the core base faces the rig only if the victory really turns it.
        pivot->setRotation(eng::euler(30.0f, 40.0f, 10.0f));
        auto canvas = scene.createNode("Canvas");
        background = &scene.createNode("BackgroundImage", canvas.get())->addComponent<eng::ScreenImage>();
        auto root = scene.createNode("Planet");
        root->setPose({1.0f, 2.0f, 3.0f}, eng::euler(0.0f, 70.0f, 0.0f));
        eng::Node& base =
            *scene.instantiate(game.engine().content().loadTemplate("planet/CoreBase"), root.get());
        planet = &root->addComponent<Planet>();
        // The planet's links are filled in by hand. The nuggets, the confetti and the placeholder
        // tag come from inside the base, so they move and turn with it.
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
    eng::Node& placeholder = level.planet->price->node();
    Vec3 seat = placeholder.position();
    eng::Quat turn = placeholder.rotation();
    // The tag starts well away from the placeholder, with a scale of its own, so the checks below
    // can tell what SetPrice changes (parent, position, rotation) from what it must leave alone
    // (scale).
    Price& tag = *game.spawn("price/Coin", {10.0f, 0.0f, 0.0f}).getComponent<Price>();
    tag.node().setLocalScale(Vec3(0.5f));

    level.planet->SetPrice(tag);
    EXPECT_EQ(tag.node().parent(), level.planet->coreBase.get());
    EXPECT_LT(glm::distance(tag.node().position(), seat), 1e-5f);
    EXPECT_LT(eng::angleBetween(tag.node().rotation(), turn), 1e-2f);
    EXPECT_EQ(tag.node().localScale(), Vec3(0.5f)) << "the tag keeps its own scale";
    EXPECT_EQ(level.planet->price.get(), &tag);
    // The shared pointer keeps the placeholder's node alive, so it can still be asked whether it
    // was removed after the step that takes it out of the scene.
    auto old = placeholder.shared_from_this();
    game.step();
    EXPECT_TRUE(old->isRemoved());

    Hub::emit(HubEvent::LevelFailed);
    game.step(300);
    EXPECT_EQ(level.background->getImage(), "");
    EXPECT_FALSE(level.planet->confetti->isPlaying());
    EXPECT_EQ(tag.node().localScale(), Vec3(0.5f)) << "a failed level never grows the reward";
}

TEST(Victory, NuggetsOpenAt1_8SecondsConfettiAndBackgroundFollowAt2_4AndTheTagGrowsFromNothing) {
    BlockGame game;
    VictoryScene level(game);
    level.planet->SetPrice(*game.spawn("price/Coin", {}).getComponent<Price>());
    game.step();
    eng::Node& base = *level.planet->coreBase;
    eng::Node& nugget1 = *level.planet->nugget1;
    eng::Node& nugget2 = *level.planet->nugget2;
    eng::Node& tag = level.planet->price->node();
    eng::Quat rest = nugget1.localRotation();

    Hub::emit(HubEvent::CoreExplosionBegin);
    // Read with no step after the event, so the times below count from the explosion itself. The
    // next check also runs before a step: the base must face the rig as soon as the event is sent.
    double boomAt = game.time();
    EXPECT_LT(eng::angleBetween(base.rotation(), level.pivot->rotation()), 1e-2f) << "faces the camera rig";

    game.stepUntil(boomAt, 1.75);
    // Exact equality is meant: until 1.8 s nothing may touch the nugget's rotation, not even by a
    // rounding error.
    EXPECT_EQ(nugget1.localRotation(), rest);
    game.stepUntil(boomAt, 2.0);
    EXPECT_GT(eng::angleBetween(nugget1.localRotation(), rest), 0.5f) << "swinging";

    // 2.35 s and 2.45 s lie just either side of 2.4 s, so an effect that comes a tenth of a second
    // early or late fails one of the two groups of checks.
    game.stepUntil(boomAt, 2.35);
    EXPECT_EQ(level.background->getImage(), "") << "not at the start of the nuggets' swing";
    EXPECT_FALSE(level.planet->confetti->isPlaying());
    EXPECT_EQ(tag.localScale(), Vec3(0.0f)) << "the reward shows with the confetti, not before";
    game.stepUntil(boomAt, 2.45);
    EXPECT_EQ(level.background->getImage(), kPicture);
    EXPECT_TRUE(level.planet->confetti->isPlaying());
    EXPECT_GT(tag.localScale().x, 0.0f);

    // The swing takes one second from 1.8 s and ends at 2.8 s; the growth takes one second from
    // 2.4 s and ends at 3.4 s. Both end states are read a little later, when they must be at rest.
    game.stepUntil(boomAt, 2.9);
    EXPECT_LT(eng::angleBetween(nugget1.localRotation(), eng::euler(0.0f, 0.0f, 90.0f)), 1e-2f);
    EXPECT_LT(eng::angleBetween(nugget2.localRotation(), eng::euler(0.0f, 0.0f, -90.0f)), 1e-2f);
    game.stepUntil(boomAt, 3.45);
    EXPECT_LT(glm::distance(tag.localScale(), Vec3(3.0f)), 1e-4f);
}

// The reward grows from nothing to 3 over one second on the game's default in-out sine.
TEST(Victory, TheTagGrowsOnAnInOutSine) {
    // The default ease is shared by the whole process, so it is remembered here and put back at
    // the end; otherwise later tests would run on this one's curve.
    const eng::Ease was = eng::Tweens::defaultEase();
    eng::Tweens::setDefaultEase(eng::Ease::InOutSine);  // the game's default, set by its flow controller
    // The curve is steepest halfway, at 3 * pi / 2 = 4.71 per second. A frame of 0.01 s too many
    // or too few therefore shifts the scale by at most about 0.047, just within the tolerance of
    // 0.05; longer frames could fail.
    BlockGame game(1.0 / 100.0);
    VictoryScene level(game);
    level.planet->SetPrice(*game.spawn("price/Coin", {}).getComponent<Price>());
    game.step();
    eng::Node& tag = level.planet->price->node();
    Hub::emit(HubEvent::CoreExplosionBegin);
    double boomAt = game.time();
    for (double share : {0.25, 0.5, 0.75}) {
        game.stepUntil(boomAt, 2.4 + share);
        // A quarter of the way gives (1 - cos 45°) / 2 = 0.146 and a scale of 0.44, halfway gives
        // 1.5, and three quarters gives 2.56.
        const float expected = 3.0f * static_cast<float>((1.0 - std::cos(3.14159265358979 * share)) / 2.0);
        EXPECT_NEAR(tag.localScale().x, expected, 0.05f) << share;
        EXPECT_EQ(tag.localScale().x, tag.localScale().z) << "grows evenly";
    }
    eng::Tweens::setDefaultEase(was);
}

// The nuggets swing open with a bounce-in: hardly moving at first, most of the way in the last tenth.
TEST(Victory, TheNuggetsSwingWithABounceIn) {
    BlockGame game;
    VictoryScene level(game);
    game.step();
    struct Swing {
        eng::Node& nugget;
        eng::Quat rest, open;
    };
    // The rest rotations are copied before the explosion, because the nuggets' own rotations
    // change once the swing begins.
    const Swing swings[] = {
        {*level.planet->nugget1, level.planet->nugget1->localRotation(), eng::euler(0.0f, 0.0f, 90.0f)},
        {*level.planet->nugget2, level.planet->nugget2->localRotation(), eng::euler(0.0f, 0.0f, -90.0f)}};

    Hub::emit(HubEvent::CoreExplosionBegin);
    double boomAt = game.time();
    // The one-second swing starts at 1.8 s. Bounce-in rests on a share of 1/16 at 2/11 of it and of 1/4
    // at 5/11 (the tops of its two small bounces), where a frame more or less changes nothing.
    for (auto [into, share] : {std::pair{2.0 / 11.0, 0.0625f}, std::pair{5.0 / 11.0, 0.25f}}) {
        // The two moments are 1.8 + 2/11 = 1.98 s and 1.8 + 5/11 = 2.25 s after the explosion.
        game.stepUntil(boomAt, 1.8 + into);
        // The angle swung so far is divided by the whole angle from rest to open, so the check
        // holds whatever rest pose the template gives. On a 90 degree swing a share of 0.25 would
        // be 22.5 degrees.
        for (const Swing& s : swings)
            EXPECT_NEAR(
                eng::angleBetween(s.rest, s.nugget.localRotation()) / eng::angleBetween(s.rest, s.open),
                share, 0.01f)
                << s.nugget.name() << " at " << into;
    }
}

}  // namespace
}  // namespace game

namespace game {
namespace {

using eng::Vec3;

// The real binary plays the victory showcase: a planet whose core explosion is scripted at 1 s.
struct ShowcaseRun {
    nlohmann::json dump;
    eng::Image shot;
};

// Frames have a fixed length of 0.05 s, so the frame count sets the moment seen: 15 frames are
// 0.75 s. A new directory for each run keeps one run's dump and picture from being read as
// another's.
ShowcaseRun runVictoryShowcase(int frames) {
    std::string dir = eng::TestEngine::makeTempDir();
    e2e::RunResult run =
        e2e::runBinary({"--scene", "VictoryShowcase", "--headless", "--frames", std::to_string(frames),
                        "--dt", "0.05", "--size", "270x480", "--data-dir", dir, "--reset-data",
                        "--screenshot", dir + "/shot.png", "--dump", dir + "/dump.json"});
    // ASSERT_EQ cannot be used in a function that returns a value, so a bad exit code is recorded
    // with the run's error text and the function goes on to read the files.
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    return {e2e::readJsonFile(dir + "/dump.json"), eng::Image::load(dir + "/shot.png")};
}

// Goes depth first, a parent before its children. Reading a const json with [] does not add a
// missing key, so every node in the dump must have a "children" list, empty for a leaf.
void visit(const nlohmann::json& node, const std::function<void(const nlohmann::json&)>& each) {
    each(node);
    for (const auto& child : node["children"])
        visit(child, each);
}

bool hasComponent(const nlohmann::json& node, const std::string& type) {
    for (const auto& c : node["components"])
        if (c["type"] == type)
            return true;
    return false;
}

// Distances are measured from the origin, at whatever depth the block nodes sit. The list is empty
// once no node has a Block component, which is how the last run shows that they are gone.
std::vector<float> blockDistances(const nlohmann::json& dump) {
    std::vector<float> out;
    for (const auto& top : dump["nodes"])
        visit(top, [&](const nlohmann::json& n) {
            if (hasComponent(n, "Block"))
                out.push_back(glm::length(Vec3(n["position"][0], n["position"][1], n["position"][2])));
        });
    return out;
}

std::string backgroundPicture(const nlohmann::json& dump) {
    std::string image = "<none>";
    for (const auto& top : dump["nodes"])
        visit(top, [&](const nlohmann::json& n) {
            if (n["path"] == "Canvas/BackgroundImage")
                for (const auto& c : n["components"])
                    if (c["type"] == "ScreenImage")
                        image = c["fields"]["image"];
        });
    return image;
}

// Counts pixels strong in red and weak in blue; green plays no part. (255, 180, 60) counts, while
// white, with blue at 255, does not.
int warmPixels(const eng::Image& image) {
    int n = 0;
    for (size_t i = 0; i + 3 < image.rgba.size(); i += 4)
        n += image.rgba[i] > 200 && image.rgba[i + 2] < 150 ? 1 : 0;
    return n;
}

TEST(VictoryGlShowcase, BlocksFlyApartThenTheVictoryPictureReplacesTheSky) {
    ShowcaseRun before = runVictoryShowcase(15);  // 0.75 s: the planet stands
    std::vector<float> standing = blockDistances(before.dump);
    ASSERT_FALSE(standing.empty());
    // The farthest standing block marks the surface. Later even the nearest block still in flight
    // must be more than 1 beyond it, so no block may lag behind.
    float surface = *std::max_element(standing.begin(), standing.end());
    EXPECT_EQ(backgroundPicture(before.dump), "textures/sky_background.png");

    ShowcaseRun flying = runVictoryShowcase(55);  // 1.75 s after the explosion
    std::vector<float> flown = blockDistances(flying.dump);
    ASSERT_FALSE(flown.empty()) << "still in flight";
    EXPECT_GT(*std::min_element(flown.begin(), flown.end()), surface + 1.0f);
    EXPECT_EQ(backgroundPicture(flying.dump), "textures/sky_background.png");

    ShowcaseRun won = runVictoryShowcase(80);  // 3 s after the explosion
    EXPECT_TRUE(blockDistances(won.dump).empty()) << "every block has flown off and gone";
    EXPECT_EQ(backgroundPicture(won.dump), kPicture);
    ASSERT_FALSE(won.shot.empty());
    // The picture has 270 * 480 = 129600 pixels, so at least a third of them, 43200, must have
    // turned warm on top of those that were warm before the explosion.
    EXPECT_GT(warmPixels(won.shot), warmPixels(before.shot) + 270 * 480 / 3)
        << "the sunburst fills the screen";
}

}  // namespace
}  // namespace game
