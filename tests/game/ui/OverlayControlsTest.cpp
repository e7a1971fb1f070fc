#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/DataHandler.h"
#include "core/GameHandler.h"
#include "core/Hub.h"
#include "core/Settings.h"
#include "engine/audio/AudioDevice.h"
#include "engine/platform/DataDirectory.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/UIDocument.h"
#include "game/MainSceneGame.h"
#include "mining/DynamiteOrder.h"
#include "mining/Player.h"
#include "shop/Shop.h"
#include "ui/FirstSteps.h"
#include "ui/MuteToggle.h"
#include "ui/SaveFailureNotice.h"
#include "ui/StickCounter.h"

namespace game {
namespace {

const eng::Element& hud(MainSceneGame& game) {
    return game.component<eng::UIDocument>("Canvas").root();
}

// Paused, the level stands still however long the panel shows; resume goes on where it stopped and
// restart takes the retry's way: the same level again from a fast boot.
TEST(PauseMenu, HoldsTheLevelStillUntilResumedAndRestartsItAsARetryDoes) {
    MainSceneGame game;
    eng::Clock& clock = game.t.engine().clock();
    ASSERT_TRUE(game.click("PauseButton"));
    game.t.step();
    EXPECT_TRUE(clock.paused());
    EXPECT_TRUE(game.shown("ResumeButton"));
    EXPECT_FALSE(game.shown("PauseButton"));
    double worldTime = clock.worldTime();
    game.t.step(300);
    EXPECT_DOUBLE_EQ(clock.worldTime(), worldTime);

    ASSERT_TRUE(game.click("ResumeButton"));
    game.t.step();
    EXPECT_FALSE(clock.paused());
    EXPECT_GT(clock.worldTime(), worldTime);
    EXPECT_FALSE(game.shown("ResumeButton"));

    DataHandler::Instance()->SetData(DataType::FastBoot, false);
    int level = DataHandler::Instance()->GetInt(DataType::Level);
    uint64_t loads = game.t.engine().sceneLoads();
    ASSERT_TRUE(game.click("PauseButton"));
    game.t.step();
    ASSERT_TRUE(game.click("RestartButton"));
    game.t.step();
    EXPECT_EQ(game.t.engine().sceneLoads(), loads + 1);
    EXPECT_FALSE(clock.paused());
    EXPECT_TRUE(DataHandler::Instance()->GetBool(DataType::FastBoot));
    EXPECT_EQ(DataHandler::Instance()->GetInt(DataType::Level), level);
}

TEST(PauseMenu, AnEndedLevelHasNoPauseButton) {
    for (HubEvent end : {HubEvent::CoreExplosionBegin, HubEvent::LevelFailed}) {
        SCOPED_TRACE(hubEventName(end));
        MainSceneGame game;
        EXPECT_TRUE(game.shown("PauseButton"));
        Hub::emit(end);
        game.t.step();
        EXPECT_FALSE(game.shown("PauseButton"));
    }
}

// The count follows the pack: three at the start, one more per purchase, one less per throw, and red
// at none; drill mode has no pack to count.
TEST(StickCounter, FollowsThePackAndGoesAwayInDrillMode) {
    MainSceneGame game(100);
    const auto& label = *hud(game).find<eng::Label>("StickLabel");
    EXPECT_EQ(label.text(), "3");
    game.component<Shop>("ShopPivot/Shop").floatButton->OnClick();
    game.t.step();
    EXPECT_EQ(label.text(), "4");

    Player& miner = game.component<Player>("Miner");
    for (int throws = 0; throws < 4; ++throws) {
        eng::Vec3 far = -miner.body->position();  // the other side of the planet: the miner stays safe
        Hub::emit(HubEvent::ThrowDynamite, DynamiteOrder{far, glm::normalize(far)});
        game.t.step();
        EXPECT_EQ(label.text(), std::to_string(3 - throws));
        const auto& counter = game.component<StickCounter>("Canvas");
        EXPECT_EQ(label.textColor(), throws < 3 ? counter.countColor : counter.emptyColor) << throws;
        while (miner.throwing())
            game.t.step();
    }
    EXPECT_EQ(label.textColor(), game.component<StickCounter>("Canvas").emptyColor);

    GameHandler::UseDynamite = false;
    game.t.step();
    EXPECT_EQ(hud(game).find<eng::Element>("StickPanel")->display(), eng::Display::None);
    GameHandler::UseDynamite = true;
}

// A tap on an empty pack throws nothing, but the count flashes, and where the coins cover the stand's
// price a line over the stand says where sticks are to be had.
TEST(StickCounter, ATapOnAnEmptyPackFlashesTheCountAndPointsAtTheStandWhenTheCoinsCoverIt) {
    for (int coins : {100, 0}) {
        SCOPED_TRACE(coins);
        MainSceneGame game(coins);
        auto& counter = game.component<StickCounter>("Canvas");
        const auto& label = *hud(game).find<eng::Label>("StickLabel");
        Player& miner = game.component<Player>("Miner");
        auto throwFar = [&] {
            eng::Vec3 far = -miner.body->position();
            Hub::emit(HubEvent::ThrowDynamite, DynamiteOrder{far, glm::normalize(far)});
            game.t.step();
            while (miner.throwing())
                game.t.step();
        };
        for (int stick = 0; stick < 3; ++stick)
            throwFar();
        EXPECT_EQ(counter.emptyTaps(), 0) << "the tap that takes the last stick is no empty tap";
        ASSERT_EQ(label.text(), "0");
        EXPECT_FALSE(counter.standHintShown());
        EXPECT_EQ(game.heard("not_enough_money"), 0);

        throwFar();
        EXPECT_EQ(counter.emptyTaps(), 1);
        EXPECT_EQ(game.heard("not_enough_money"), 1) << "the empty tap is heard";
        EXPECT_EQ(label.text(), "0");
        EXPECT_LT(glm::distance(label.textColor(), counter.flashColor), 0.02f)
            << "the flash starts at its colour";
        EXPECT_EQ(counter.standHintShown(), coins >= 100);
        game.t.step(static_cast<int>(counter.flashSeconds / MainSceneGame::kDt) + 2);
        EXPECT_EQ(label.textColor(), counter.emptyColor);
        game.t.step(static_cast<int>(counter.standHintSeconds / MainSceneGame::kDt));
        EXPECT_FALSE(counter.standHintShown());
    }
}

// The first level says what to do one step at a time; later levels say nothing.
TEST(FirstSteps, TheFirstLevelSaysHowToWalkThatStillnessDigsAndThatTheCoreIsTheGoal) {
    MainSceneGame game;
    auto& steps = game.component<FirstSteps>("Canvas");
    const auto& text = *hud(game).find<eng::Label>("GoalText");
    EXPECT_TRUE(text.visible());
    EXPECT_EQ(text.text(), FirstSteps::kWalkText);

    Player& miner = game.component<Player>("Miner");
    miner.Move(eng::Vec2(0.0f, 0.2f));
    Hub::emit(HubEvent::StartMoving);
    game.t.step();
    EXPECT_EQ(text.text(), FirstSteps::kDigText);
    for (int frame = 0; frame < 120 && steps.step() == FirstSteps::Step::Dig; ++frame)
        game.t.step();
    EXPECT_EQ(text.text(), FirstSteps::kCoreText);
    EXPECT_TRUE(text.visible());
    Hub::emit(HubEvent::CoreExplosionBegin);
    EXPECT_FALSE(text.visible());

    DataHandler::Instance()->SetData(DataType::Level, 1);
    game.t.engine().loadSceneNow("Main");
    game.t.step(30);
    EXPECT_FALSE(hud(game).find<eng::Label>("GoalText")->visible());
}

// After Play the level begins with the dive from the universe map: the map is seen without the level's
// controls, which come once the camera has landed, and the coins read as stored from the first frame.
TEST(Ui, TheDiveFromTheMapShowsTheStoredCoinsAndNoControlsUntilTheLanding) {
    MainSceneGame game(250);
    DataHandler::Instance()->SetData(DataType::FastBoot, false);
    game.t.engine().loadSceneNow("Main");
    game.t.step();
    const auto& controls = *hud(game).find<eng::Element>("LevelControls");
    EXPECT_FALSE(controls.visible());
    EXPECT_FALSE(game.shown("PauseButton"));
    EXPECT_EQ(hud(game).find<eng::Label>("MoneyLabel")->text(), "250");
    game.t.step(static_cast<int>(1.5 / MainSceneGame::kDt));
    EXPECT_FALSE(controls.visible());
    game.t.step(static_cast<int>(0.1 / MainSceneGame::kDt));
    EXPECT_TRUE(controls.visible());
    EXPECT_TRUE(game.shown("PauseButton"));
}

// A lost level says why over the retry button.
TEST(Ui, AFailureSaysWhyWithTheRetryButton) {
    MainSceneGame game;
    const auto& why = *hud(game).find<eng::Element>("FailurePanel");
    EXPECT_FALSE(why.visible());
    Hub::emit(HubEvent::LevelFailed);
    game.t.step(static_cast<int>(1.6 / MainSceneGame::kDt));
    EXPECT_TRUE(game.shown("RetryButton"));
    EXPECT_TRUE(why.visible());
}

// The mute lives outside the save set, and a spoiled settings file gives the defaults, says so, and is
// replaced by a good one at the next press.
TEST(MuteToggle, KeepsTheChoiceInItsOwnFileAndShrugsOffASpoiledOne) {
    struct Case {
        const char* what;
        const char* file;  // nullptr: none
        bool muted;
        bool errorLine;
    };
    const std::vector<Case> cases = {
        {"no file", nullptr, false, false},
        {"muted", R"({"muted":true})", true, false},
        {"unmuted, with a key of a later version", R"({"muted":false,"volume":3})", false, false},
        {"not JSON", "{\"muted\":tr", false, true},
        {"a mute that is no bool", R"({"muted":"yes"})", false, true},
        {"not an object", "[true]", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::TestEngine t(1.0 / 60.0, gameComponentRegistry());
        const std::string file = t.dataDir() + Settings::kFile;
        if (c.file)
            eng::DataDirectory::writeAllText(file, c.file);
        auto node = std::make_shared<eng::Node>("Hud");
        auto& document = node->addComponent<eng::UIDocument>();
        document.source = "ui/Hud.xml";
        auto& toggle = node->addComponent<MuteToggle>();
        t.scene().add(node);
        t.step();
        EXPECT_EQ(toggle.muted(), c.muted);
        EXPECT_EQ(eng::AudioDevice::muted(), c.muted);
        bool said =
            std::any_of(eng::Log::lines().begin(), eng::Log::lines().end(), [&](const eng::LogLine& l) {
                return l.level == eng::LogLevel::Error &&
                       l.text.starts_with("Settings: " + file + " is spoiled");
            });
        EXPECT_EQ(said, c.errorLine);

        eng::Button& button = *document.root().find<eng::Button>("MuteButton");
        EXPECT_EQ(button.backgroundImage(), c.muted ? toggle.soundOffPicture : toggle.soundOnPicture);
        button.click();
        EXPECT_EQ(eng::AudioDevice::muted(), !c.muted);
        EXPECT_EQ(button.backgroundImage(), c.muted ? toggle.soundOnPicture : toggle.soundOffPicture);
        EXPECT_EQ(Settings::load(file).muted, !c.muted) << "the press is kept";
        EXPECT_FALSE(eng::DataDirectory::fileExists(t.dataDir() + "/dataInt1.dat")) << "no save is touched";
        eng::AudioDevice::setMuted(false);
    }
}

// A data folder that takes no more writes: the player is told once, the game goes on, and the last set
// that was written stays whole.
TEST(SaveFailureNotice, TellsThePlayerOnceThatProgressCannotBeSavedAndKeepsTheLastGoodSet) {
    SaveFailureNotice::Told = false;
    eng::TestEngine t(0.5, gameComponentRegistry());
    auto makeScene = [&t] {
        auto hub = std::make_shared<eng::Node>("Hub");
        auto& store = hub->addComponent<DataHandler>();
        t.scene().add(hub);
        auto hud = std::make_shared<eng::Node>("Hud");
        hud->addComponent<eng::UIDocument>().source = "ui/Hud.xml";
        hud->addComponent<SaveFailureNotice>();
        t.scene().add(hud);
        return std::pair<DataHandler*, eng::Label*>{
            &store, hud->getComponent<eng::UIDocument>()->root().find<eng::Label>("SaveFailureLabel")};
    };
    auto [store, label] = makeScene();
    ASSERT_NE(label, nullptr);
    t.step();
    t.engine().saveWriter().flush();
    t.step();
    EXPECT_FALSE(label->visible()) << "saves that work say nothing";
    const std::string ints = t.dataDir() + DataHandler::kIntFile;
    const std::optional<std::string> good = eng::DataDirectory::readAllText(ints);
    ASSERT_TRUE(good);

    // The journal that every set goes through cannot be written.
    std::filesystem::create_directory(t.dataDir() + "/saveset.journal");
    store->SetData(DataType::Coins, 40);
    t.step();
    t.engine().saveWriter().flush();
    t.step(2);
    EXPECT_TRUE(label->visible());
    EXPECT_EQ(label->text(), "Progress cannot be saved");
    EXPECT_EQ(store->GetInt(DataType::Coins), 40) << "the game goes on with what was played";
    EXPECT_EQ(eng::DataDirectory::readAllText(ints), good) << "the last good set stays whole";
    t.step(12);
    EXPECT_FALSE(label->visible()) << "gone after a few seconds";

    store->SetData(DataType::Coins, 41);
    t.step();
    t.engine().saveWriter().flush();
    t.step(2);
    EXPECT_FALSE(label->visible()) << "told once";
    t.engine().resetScene();
    auto [again, nextLabel] = makeScene();
    again->SetData(DataType::Coins, 42);
    t.step();
    t.engine().saveWriter().flush();
    t.step(2);
    EXPECT_FALSE(nextLabel->visible()) << "not again after a reload";
}

// In a browser the page's storage may refuse the files though every write to the folder went well.
TEST(SaveFailureNotice, TellsThePlayerWhenTheBrowsersStorageRefusesTheSaves) {
    SaveFailureNotice::Told = false;
    eng::TestEngine t(0.5, gameComponentRegistry());
    t.scene().createNode("Hub")->addComponent<DataHandler>();
    auto hud = std::make_shared<eng::Node>("Hud");
    auto& document = hud->addComponent<eng::UIDocument>();
    document.source = "ui/Hud.xml";
    hud->addComponent<SaveFailureNotice>();
    t.scene().add(hud);
    t.step(2);
    eng::Label& label = *document.root().find<eng::Label>("SaveFailureLabel");
    EXPECT_FALSE(label.visible());
    eng::DataDirectory::setStorageLost(true);
    t.step();
    EXPECT_TRUE(label.visible());
    eng::DataDirectory::setStorageLost(false);
}

}  // namespace
}  // namespace game
