// The universe map: its layout around the current planet, the won badges and the arrow, the background's
// fade, when the map hides, and the offset it stores on continue after the level loader moved on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestEngine.h"
#include "app/GameComponents.h"
#include "camera/universe/PlanetU.h"
#include "camera/universe/Universe.h"
#include "core/DataHandler.h"
#include "core/Hub.h"
#include "engine/render/Camera.h"
#include "engine/render/ScreenImage.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tweens.h"
#include "game/PlanetGame.h"
#include "planet/LevelLoader.h"

namespace game {
namespace {

using eng::Vec3;
using eng::Vec4;

struct IconSpec {
    Vec3 position;
    float scale;
};
// Five icons at uneven places and sizes, so a layout that confuses two of them shows.
const IconSpec kIcons[] = {
    {{0.0f, 0.0f, 0.0f}, 1.0f},   {{10.0f, 0.0f, 6.0f}, 2.0f}, {{22.0f, 0.0f, -4.0f}, 1.5f},
    {{30.0f, 0.0f, 10.0f}, 1.0f}, {{41.0f, 0.0f, 3.0f}, 0.5f},
};
constexpr Vec4 kSceneColor{0.2f, 0.4f, 0.8f, 1.0f};
constexpr Vec3 kArrowRest{1.0f, 0.0f, 0.0f};

void expectNear(const Vec3& actual, const Vec3& expected, const std::string& what) {
    EXPECT_LT(glm::length(actual - expected), 1e-3f)
        << what << ": (" << actual.x << ", " << actual.y << ", " << actual.z << ")";
}
void expectNear(const Vec4& actual, const Vec4& expected, const std::string& what) {
    EXPECT_LT(glm::length(actual - expected), 1e-3f) << what;
}

// The gameplay camera, the background and the map (a separate node, so its routines outlive the hidden
// solar system). The map is the last component created, so it starts after everything already there.
Universe& buildMap(eng::Scene& scene) {
    auto pivot = scene.createNode("CameraPivot");
    scene.createNode("Main Camera", pivot.get())->setLocalPosition({0.0f, 30.0f, -20.0f});
    auto& background = scene.createNode("Background")->addComponent<eng::ScreenImage>();
    background.color = kSceneColor;

    auto solarSystem = scene.createNode("SolarSystem");
    auto universeCamera = scene.createNode("UniverseCamera", solarSystem.get());
    for (size_t i = 0; i < std::size(kIcons); ++i) {
        auto icon = scene.createNode("Planet" + std::to_string(i), solarSystem.get());
        icon->setLocalPosition(kIcons[i].position);
        icon->setLocalScale(Vec3(kIcons[i].scale));
        auto iconPivot = scene.createNode("Pivot", icon.get());
        auto& planet = icon->addComponent<PlanetU>();
        planet.pivot = iconPivot;
        planet.deleted = scene.createNode("Won", iconPivot.get());
        planet.arrow = scene.createNode("Arrow", iconPivot.get());
        planet.arrow->setLocalPosition(kArrowRest);
    }
    auto& universe = scene.createNode("Map")->addComponent<Universe>();
    universe.solarSystem = solarSystem;
    universe.universeCamera = universeCamera;
    universe.background = background.node().getShared<eng::ScreenImage>();
    return universe;
}

struct Marks {
    std::vector<bool> won;
    std::vector<bool> arrow;
};
Marks marksOf(const Universe& universe) {
    Marks marks;
    for (PlanetU* icon : universe.icons()) {
        marks.won.push_back(icon->deleted->activeSelf());
        marks.arrow.push_back(icon->arrow->activeSelf());
    }
    return marks;
}

// A scene with the hub and the store; each frame lasts 10 ms and the map starts in the first step.
class UniverseTest : public ::testing::Test {
  protected:
    static constexpr double kDt = 0.01;

    UniverseTest() : t(kDt, gameComponentRegistry()) {
        auto hub = t.scene().createNode("Hub");
        hub->addComponent<Hub>();
        store = &hub->addComponent<DataHandler>();
        eng::Tweens::setDefaultEase(eng::Ease::InOutSine);
    }

    void open(int universeLevel, float universeScale, bool fastBoot) {
        store->SetData(DataType::UniverseLevel, universeLevel);
        store->SetData(DataType::UniverseScale, universeScale);
        store->SetData(DataType::UniverseOffset, -kIcons[universeLevel].position);
        store->SetData(DataType::FastBoot, fastBoot);
        universe = &buildMap(t.scene());
        t.step();
    }
    eng::Node& solarSystem() const { return *universe->solarSystem; }
    Vec4 background() const { return universe->background->color; }
    // Steps until the game time reads `seconds` (the map started at 0.01 s).
    void stepTo(double seconds) { t.step(static_cast<int>(seconds / kDt + 0.5) - frames()); }
    int frames() { return static_cast<int>(t.engine().clock().frameCount()); }

    eng::TestEngine t;
    DataHandler* store = nullptr;
    Universe* universe = nullptr;
};

struct LayoutCase {
    int level;
    float universeScale;
    float systemScale;  // 2 × universeScale / the icon's own scale
};

TEST_F(UniverseTest, TheCurrentIconStandsAtTheOriginAtTwiceTheUniverseScale) {
    const LayoutCase cases[] = {{1, 3.0f, 3.0f}, {2, 6.2f, 12.4f / 1.5f}, {0, 1.0f, 2.0f}, {4, 2.0f, 8.0f}};
    for (const LayoutCase& c : cases) {
        t.engine().resetScene();
        auto hub = t.scene().createNode("Hub");
        hub->addComponent<Hub>();
        store = &hub->addComponent<DataHandler>();
        open(c.level, c.universeScale, false);
        const std::string what = "icon " + std::to_string(c.level);
        eng::Node& icon = universe->icons()[c.level]->node();
        expectNear(icon.position(), Vec3(0.0f), what);
        expectNear(solarSystem().localScale(), Vec3(c.systemScale), what);
        expectNear(icon.lossyScale(), Vec3(2.0f * c.universeScale), what);
        EXPECT_FALSE(universe->universeCamera->activeSelf()) << "the map's camera never renders";
    }
}

// A map with fewer icons than the stage holds planets: one past the last icon is named in an error line
// and the map keeps its own layout.
TEST_F(UniverseTest, AStoredLevelOnePastTheLastIconIsAnErrorLine) {
    const int count = static_cast<int>(std::size(kIcons));
    store->SetData(DataType::UniverseSize, count + 1);
    store->SetData(DataType::UniverseLevel, count);
    store->SetData(DataType::UniverseScale, 3.0f);
    eng::Log::clear();
    universe = &buildMap(t.scene());
    EXPECT_NO_THROW(t.step());
    EXPECT_TRUE(eng::Log::contains("The universe map has no planet icon 5 (it has 5)", eng::LogLevel::Error));
    expectNear(solarSystem().localScale(), Vec3(1.0f), "the map's own scale");
}

TEST_F(UniverseTest, EveryPivotFacesTheGameplayCamera) {
    open(1, 3.0f, false);
    t.step();
    Vec3 camera = t.scene().find("CameraPivot/Main Camera")->position();
    for (PlanetU* icon : universe->icons()) {
        ASSERT_EQ(icon->targetCamera(), t.scene().find("CameraPivot/Main Camera"));
        Vec3 towardsCamera = glm::normalize(camera - icon->node().position());
        expectNear(icon->pivot->forward(), towardsCamera, icon->node().name());
        EXPECT_GT(glm::dot(icon->pivot->up(), eng::kForward), 0.0f) << "the face stays upright";
    }
}

TEST_F(UniverseTest, PlanetsBelowTheLevelAreWonAndTheArrowMarksTheCurrentOne) {
    open(2, 3.0f, false);
    Marks atStart = marksOf(*universe);
    EXPECT_EQ(atStart.won, (std::vector<bool>{true, true, false, false, false}));
    EXPECT_EQ(atStart.arrow, (std::vector<bool>{false, false, false, false, false})) << "no arrow at start";

    universe->SetPlanets(true);
    Marks marks = marksOf(*universe);
    EXPECT_EQ(marks.won, (std::vector<bool>{true, true, false, false, false}));
    EXPECT_EQ(marks.arrow, (std::vector<bool>{false, false, true, false, false}));

    // Past the stage's last planet the level wraps to 0: nothing won, the arrow on the first icon.
    store->SetData(DataType::UniverseLevel, 0);
    universe->SetPlanets(true);
    marks = marksOf(*universe);
    EXPECT_EQ(marks.won, (std::vector<bool>{false, false, false, false, false}));
    EXPECT_EQ(marks.arrow, (std::vector<bool>{true, false, false, false, false}));
}

TEST_F(UniverseTest, SetArrowTwiceLeavesOneBounce) {
    open(0, 1.0f, true);
    PlanetU& icon = *universe->icons()[3];
    auto& tweens = t.scene().service<eng::Tweens>();
    const size_t before = tweens.activeCount();

    icon.SetArrow(true);
    eng::TweenHandle first = icon.arrowTween();
    icon.SetArrow(true);
    EXPECT_FALSE(first.isActive());
    EXPECT_TRUE(icon.arrowTween().isActive());
    EXPECT_EQ(tweens.activeCount(), before + 1);

    // Out to the bounce target in half a second, back at rest after another half, and on and on.
    t.step(50);
    expectNear(icon.arrow->localPosition(), PlanetU::kArrowBounceTarget, "after 0.5 s");
    t.step(50);
    expectNear(icon.arrow->localPosition(), kArrowRest, "after 1 s");
    t.step(25);
    EXPECT_GT(icon.arrow->localPosition().x, kArrowRest.x + 0.1f) << "still bouncing";

    icon.SetArrow(false);
    EXPECT_FALSE(icon.arrow->activeSelf());
    EXPECT_EQ(tweens.activeCount(), before);
}

TEST_F(UniverseTest, WithFastBootTheMapHidesAtOnceAndTheBackgroundKeepsItsColour) {
    open(1, 3.0f, true);
    EXPECT_FALSE(solarSystem().activeSelf());
    EXPECT_EQ(background(), kSceneColor);
    stepTo(2.0);
    EXPECT_EQ(background(), kSceneColor);
}

TEST_F(UniverseTest, AfterPlayTheMapIsSeenOnBlackWhileTheCameraDivesThenHides) {
    open(1, 3.0f, false);
    EXPECT_TRUE(solarSystem().activeSelf());
    EXPECT_EQ(background(), Universe::kBlack) << "black at once";
    stepTo(0.49);
    EXPECT_EQ(background(), Universe::kBlack) << "black while the camera waits";
    stepTo(1.0);
    Vec4 halfway = background();
    EXPECT_GT(halfway.b, 0.1f);
    EXPECT_LT(halfway.b, kSceneColor.b - 0.1f);
    stepTo(1.48);
    EXPECT_TRUE(solarSystem().activeSelf());
    stepTo(1.53);
    EXPECT_FALSE(solarSystem().activeSelf());
    expectNear(background(), kSceneColor, "the scene's colour after the dive");
}

// The offset goes with the level loader's advance, in the same frame and so in the same save.
TEST_F(UniverseTest, ContinueShowsTheMapAndStoresTheOffsetAtOnceAndMarksThePlanets50MsLater) {
    open(1, 3.0f, true);
    stepTo(0.5);
    store->SetData(DataType::UniverseLevel, 3);  // what the level loader has just stored

    Hub::emit(HubEvent::ContinueClick);
    EXPECT_TRUE(solarSystem().activeSelf()) << "shown at once";
    EXPECT_EQ(store->GetVector3(DataType::UniverseOffset), -kIcons[3].position);
    stepTo(0.54);
    EXPECT_EQ(marksOf(*universe).arrow, (std::vector<bool>(5, false))) << "not before 0.05 s";

    stepTo(0.56);
    Marks marks = marksOf(*universe);
    EXPECT_EQ(marks.won, (std::vector<bool>{true, true, true, false, false}));
    EXPECT_EQ(marks.arrow, (std::vector<bool>{false, false, false, true, false}));

    stepTo(2.1);
    EXPECT_EQ(background(), Universe::kBlack) << "black 1.5 s after continue";
    stepTo(5.0);
    EXPECT_TRUE(solarSystem().activeSelf()) << "the map stays until the next load";
}

TEST(UniverseTemplate, SixIconsWithBadgeAndArrowAroundTheCurrentPlanet) {
    eng::TestEngine t(0.01, gameComponentRegistry());
    auto hub = t.scene().createNode("Hub");
    hub->addComponent<Hub>();
    auto& store = hub->addComponent<DataHandler>();
    auto map = t.scene().instantiate(t.engine().content().loadTemplate("universe/Universe"));
    auto* universe = map->getComponentInChildren<Universe>();
    ASSERT_NE(universe, nullptr);
    std::vector<PlanetU*> icons = universe->icons();
    ASSERT_EQ(static_cast<int>(icons.size()), store.GetInt(DataType::UniverseSize));
    for (PlanetU* icon : icons) {
        EXPECT_TRUE(icon->pivot && icon->arrow && icon->deleted) << icon->node().path();
        EXPECT_EQ(icon->node().parent(), universe->solarSystem.get()) << "icons are the system's children";
    }
    ASSERT_TRUE(universe->background && universe->universeCamera);
    EXPECT_NE(universe->universeCamera->getComponent<eng::Camera>(), nullptr);
}

// The level loader of the planet fixtures starts before the map, so on continue it has already moved
// UniverseLevel to the next planet when the map reads it.
TEST(UniverseContinue, TheStoredOffsetNamesThePlanetTheLevelLoaderMovedTo) {
    PlanetGame game;
    game.storeProgress(0, 1);
    game.load("Main");
    Universe& universe = buildMap(game.scene());
    game.step();
    DataHandler& store = *DataHandler::Instance();
    ASSERT_EQ(store.GetInt(DataType::UniverseLevel), 1);

    Hub::emit(HubEvent::ContinueClick);
    game.step(4);  // 1/60 s frames: past 0.05 s
    EXPECT_EQ(store.GetInt(DataType::UniverseLevel), 2);
    EXPECT_EQ(store.GetVector3(DataType::UniverseOffset), -kIcons[2].position);
    Marks marks = marksOf(universe);
    EXPECT_EQ(marks.won, (std::vector<bool>{true, true, false, false, false}));
    EXPECT_EQ(marks.arrow, (std::vector<bool>{false, false, true, false, false}));
}

// The same in the game's own scene, which carries both the level loader and the map.
TEST(UniverseContinue, InTheMainSceneTheLevelLoaderMovesOnBeforeTheMapReads) {
    eng::TestEngine t(1.0 / 60.0, gameComponentRegistry());
    t.engine().loadSceneNow("Main");
    auto* loader = t.scene().root().getComponentInChildren<LevelLoader>(true);
    auto* universe = t.scene().root().getComponentInChildren<Universe>(true);
    ASSERT_NE(loader, nullptr);
    ASSERT_NE(universe, nullptr);
    ASSERT_TRUE(loader->generate) << "the main scene's level loader picks the level's planet";
    t.step();
    DataHandler& store = *DataHandler::Instance();
    const int size = store.GetInt(DataType::UniverseSize);
    const int next = (store.GetInt(DataType::UniverseLevel) + 1) % size;

    Hub::emit(HubEvent::ContinueClick);
    t.step(4);
    ASSERT_EQ(store.GetInt(DataType::UniverseLevel), next);
    EXPECT_EQ(store.GetVector3(DataType::UniverseOffset), -universe->icons()[next]->node().localPosition());
    EXPECT_TRUE(universe->icons()[next]->arrow->activeSelf());
}

}  // namespace
}  // namespace game
