/*
 * Plays the main scene and checks which sounds and vibrations the game's events cause. One test
 * walks a table of moments, each in a fresh scene; the others follow the music through scene
 * reloads and the pulses with sound on and muted. The audio device and the vibration record are
 * shared beyond a single scene, so the haptic test clears or restores what it touches.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Hub.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/SoundSource.h"
#include "engine/platform/Vibration.h"
#include "game/MainSceneGame.h"
#include "mining/Player.h"
#include "shop/Shop.h"
#include "ui/audio/HapticCues.h"

namespace game {
namespace {

constexpr double kDt = MainSceneGame::kDt;

// One row of the table: `act` is run on a fresh level, and `sound` must then be heard exactly once
// after `delay`.
struct Moment {
    const char* what;
    int coins;  // stored before the level starts
    std::function<void(MainSceneGame&)> act;
    const char* sound;
    double delay;  // seconds from the act to the sound
};

TEST(SoundCues, EachMomentAsksForItsSoundWhenItComes) {
    const std::vector<Moment> moments = {
        {"a paying block breaks", 0,
         [](MainSceneGame& game) {
             Block* block = game.payingBlock();
             // A failed ASSERT leaves only this lambda, so the row's remaining checks still run.
             ASSERT_NE(block, nullptr);
             block->DoDamage(100.0f);
         },
         "coin", 0.0},
        {"the reward is paid", 0, [](MainSceneGame&) { Hub::emit(HubEvent::ContinueClick); }, "coin", 0.0},
        {"a purchase", 100,
         [](MainSceneGame& game) { game.component<Shop>("ShopPivot/Shop").floatButton->OnClick(); }, "buy",
         0.0},
        {"a purchase the coins do not cover", 0,
         [](MainSceneGame& game) { game.component<Shop>("ShopPivot/Shop").floatButton->OnClick(); },
         "not_enough_money", 0.0},
        {"an overlay button", 0, [](MainSceneGame& game) { ASSERT_TRUE(game.click("PauseButton")); },
         "button", 0.0},
        {"the core explodes", 0, [](MainSceneGame&) { Hub::emit(HubEvent::CoreExplosionBegin); }, "victory",
         1.5},
        {"a blast throws the miner off", 0,
         [](MainSceneGame& game) { game.component<Player>("Miner").ThrowAway(eng::kUp, 12.0f); }, "failure",
         0.0},
    };
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.what);
        // A new level for each row keeps sounds from one moment out of the next one's counts.
        MainSceneGame game(moment.coins);
        EXPECT_EQ(game.heard("music"), 1) << "the music starts with the level";
        EXPECT_EQ(game.heard(moment.sound), 0);
        moment.act(game);
        if (moment.delay > 0.0) {
            // Stops two frames short of the delay, then runs three more, so the sound must fall
            // within that narrow window.
            game.t.step(static_cast<int>(moment.delay / kDt) - 2);
            EXPECT_EQ(game.heard(moment.sound), 0) << "too early";
            game.t.step(3);
        }
        EXPECT_EQ(game.heard(moment.sound), 1);
        // Made a std::string so that the text is compared and not the pointers. Rows that expect a
        // coin are left out.
        if (std::string(moment.sound) != "coin") {
            EXPECT_EQ(game.heard("coin"), 0) << "the stored coins and spending ring no coin";
        }
    }
}

}  // namespace
}  // namespace game

namespace game {
namespace {

// The music plays on across the scene loads of Play and of a retry: each new scene takes up the voice
// that is playing instead of starting the loop again from its first bar.
TEST(SoundCues, TheMusicPlaysOnAcrossPlayAndRetry) {
    MainSceneGame game;
    // Looks the component up afresh on each call, because a reload replaces the scene it belongs
    // to.
    auto musicVoice = [&] { return game.component<eng::SoundSource>("Audio/music").voice(); };
    const eng::VoiceId voice = musicVoice();
    // Without this check, two sources with no voice would compare equal below and pass.
    ASSERT_NE(voice, 0u);
    for (HubEvent reload : {HubEvent::PlayClicked, HubEvent::RetryClicked}) {
        SCOPED_TRACE(hubEventName(reload));
        // Read before the event, so the check below proves that exactly one load took place within
        // the three frames.
        uint64_t loads = game.t.engine().sceneLoads();
        Hub::emit(reload);
        game.t.step(3);
        ASSERT_EQ(game.t.engine().sceneLoads(), loads + 1);
        EXPECT_EQ(game.heard("music"), 1) << "the new scene asks for its music";
        EXPECT_EQ(musicVoice(), voice) << "and is given the voice that plays on";
        // An equal id alone would not show that the voice is still sounding.
        EXPECT_TRUE(eng::AudioDevice::shared().isPlaying(voice));
    }
}

// A blast and the core's break are felt on a device that vibrates, unless the sound is muted.
TEST(HapticCues, ABlastAndTheCoresBreakPulseUnlessMuted) {
    for (bool muted : {false, true}) {
        SCOPED_TRACE(muted ? "muted" : "sound on");
        MainSceneGame game;
        eng::AudioDevice::setMuted(muted);
        // Cleared once the level is up, so only the two events below can add pulses.
        eng::Vibration::clearRecord();
        Hub::emit(HubEvent::DynamiteExplosion);
        Hub::emit(HubEvent::CoreExplosionBegin);
        // The expected lengths come from the component itself, so retuning them does not break the
        // test. Their order is that of the events: the blast first, then the core.
        const auto& cues = game.component<HapticCues>("Audio");
        std::vector<int> expected;
        if (!muted)
            expected = {cues.blastMilliseconds, cues.coreMilliseconds};
        EXPECT_EQ(eng::Vibration::record(), expected);
        // Mute belongs to the shared device and would carry over into later tests. The check above
        // is an EXPECT, so its failure does not skip this line.
        eng::AudioDevice::setMuted(false);
    }
}

}  // namespace
}  // namespace game
