/*
 * Steps a headless engine frame by frame and checks when sounds start, carry on and stop, as seen
 * through the sources and the one AudioDevice the process shares. The first tests run on a silent
 * device that measures play in game time. Later ones swap in fake devices that open late or decode
 * late, to check that voices, mute and clips pass from the silent device to the new one. Because
 * the device and the log are reached through static calls, tests compare voice counts with a
 * starting value and stop their loops. The last test leaves the engine aside and measures the
 * sound files themselves through SDL_mixer.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "TestEngine.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/OggVorbisInfo.h"
#include "engine/audio/SoundSource.h"
#include "engine/platform/LateContent.h"
#include "engine/platform/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Content.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"

namespace eng {
namespace {

// A scene with one node to hang sources on. The engine is declared first because the constructor
// body needs its scene to create the node.
struct Speaker {
    explicit Speaker(double dt = 0.1) : test(dt) { node = test.scene().createNode("Speaker"); }
    // The node owns the component, so the reference holds as long as the node does. Callers set
    // playOnStart and the like on the result before the next step.
    SoundSource& addSource(const std::string& clip, bool loop = false) {
        auto& source = node->addComponent<SoundSource>();
        source.clip = clip;
        source.loop = loop;
        return source;
    }
    TestEngine test;
    std::shared_ptr<Node> node;
};

// Rounds up, since a sound that ends within a frame still takes that frame: 0.52 s at 0.1 s a
// frame gives 6. The 1e-6 absorbs float noise: 0.3f widened to double is slightly over 0.3, so the
// quotient is about 3.0000001 and would round up to 4 instead of 3.
int framesToPlay(float seconds, double dt) {
    return static_cast<int>(std::ceil(seconds / dt - 1e-6));
}

TEST(SoundSource, HeadlessSoundsPlayForTheirLengthOfGameTimeUnlessTheyLoop) {
    Speaker speaker;
    auto& coin = speaker.addSource("sounds/coin.ogg");
    coin.playOnStart = true;
    auto& music = speaker.addSource("sounds/music_loop.ogg", true);
    music.playOnStart = true;
    EXPECT_TRUE(AudioDevice::shared().silent());

    // This frame lets playOnStart take effect and is not counted towards the sound's length. With
    // a clip of 0.25 s, frames is 3: it still plays after 2 further steps and has ended after the
    // third.
    speaker.test.step(1);
    // A clip that fits in one frame would make frames 1, and the step(frames - 1) below would then
    // advance nothing.
    ASSERT_GT(coin.clipLength(), 0.1f);
    const int frames = framesToPlay(coin.clipLength(), 0.1);
    speaker.test.step(frames - 1);
    EXPECT_TRUE(coin.isPlaying());
    speaker.test.step(1);
    EXPECT_FALSE(coin.isPlaying());

    // Playing again starts from the beginning, also while it still plays.
    coin.play();
    // The two runs of frames - 1 together reach at least the clip's full length, so the coin can
    // still be playing after the second run only if play() restarted it.
    speaker.test.step(frames - 1);
    coin.play();
    speaker.test.step(frames - 1);
    EXPECT_TRUE(coin.isPlaying());
    coin.stop();
    EXPECT_FALSE(coin.isPlaying());

    // Three lengths of the clip, by when a sound that does not loop would have ended.
    speaker.test.step(framesToPlay(3.0f * music.clipLength(), 0.1));
    EXPECT_TRUE(music.isPlaying());
    music.stop();
    EXPECT_FALSE(music.isPlaying());
}

TEST(SoundSource, RemovingTheNodeStopsItsSound) {
    Speaker speaker;
    auto& fuse = speaker.addSource("sounds/fuse.ogg", true);
    // Voices are counted on the shared device, so the checks are relative to what was there
    // before.
    const size_t before = AudioDevice::shared().playingCount();
    fuse.play();
    EXPECT_EQ(AudioDevice::shared().playingCount(), before + 1);
    // The fixture's shared_ptr keeps the node alive here, so it is leaving the scene that stops
    // the sound, not the node's destruction.
    speaker.test.scene().remove(*speaker.node);
    speaker.test.step(1);
    EXPECT_EQ(AudioDevice::shared().playingCount(), before);
}

// A click that reloads the scene is heard to its end; a loop that plays out would never end, so it stops.
TEST(SoundSource, OneThatPlaysOutOutlivesItsNodeAndEndsWithItsSound) {
    // A finer step than the default, so that the short click spans several frames.
    Speaker speaker(0.02);
    auto& click = speaker.addSource("sounds/button.ogg");
    click.playsOut = true;
    auto& fuse = speaker.addSource("sounds/fuse.ogg", true);
    fuse.playsOut = true;
    const size_t before = AudioDevice::shared().playingCount();
    click.play();
    fuse.play();
    const int frames = framesToPlay(click.clipLength(), 0.02);
    // With a single frame the click would be over in the step that follows the removal, and
    // playing on could not be told from being cut off.
    ASSERT_GT(frames, 1);
    speaker.test.scene().remove(*speaker.node);
    speaker.test.step(1);
    // Both voices were counted before the removal; one left means the loop was stopped within a
    // frame although playsOut is set on it too.
    EXPECT_EQ(AudioDevice::shared().playingCount(), before + 1) << "the click plays on, the loop stopped";
    speaker.test.step(frames);
    EXPECT_EQ(AudioDevice::shared().playingCount(), before);
}

// In the browser the music and other late files arrive after the game has started.
TEST(SoundSource, ALoopWhoseFileIsOnItsWayStartsWhenItArrivesAndAOneShotStaysSilent) {
    Speaker speaker;
    auto& music = speaker.addSource("sounds/music_loop.ogg", true);
    music.playOnStart = true;
    auto& stopped = speaker.addSource("sounds/fuse.ogg", true);
    auto& victory = speaker.addSource("sounds/victory.ogg");
    // The files are marked as on their way before the first step, so playOnStart already meets a
    // file that has not arrived.
    const Content& content = speaker.test.engine().content();
    for (const char* clip : {"sounds/music_loop.ogg", "sounds/fuse.ogg", "sounds/victory.ogg"})
        LateContent::expect(content.file(clip));

    speaker.test.step(2);
    // Asks for a loop that has to wait for its file; the stop() further down must cancel that
    // waiting request too, not just a sounding voice.
    stopped.play();
    victory.play();
    speaker.test.step(2);
    EXPECT_FALSE(music.isPlaying());
    EXPECT_FALSE(victory.isPlaying());
    stopped.stop();  // stopped before its file came: stays stopped

    for (const char* clip : {"sounds/music_loop.ogg", "sounds/fuse.ogg", "sounds/victory.ogg"})
        LateContent::arrived(content.file(clip));
    // One frame after the arrival is enough for the waiting loop to start, with no second play().
    speaker.test.step(1);
    EXPECT_TRUE(music.isPlaying());
    EXPECT_FALSE(stopped.isPlaying());
    EXPECT_FALSE(victory.isPlaying()) << "a one-shot heard late is heard at the wrong moment";
    // The early request was dropped, not the clip: a new play() after the arrival works at once.
    victory.play();
    EXPECT_TRUE(victory.isPlaying()) << "a sound that was on its way was taken for unreadable";
    for (const LogLine& line : Log::lines())
        EXPECT_NE(line.level, LogLevel::Error) << line.text;
    // The expected files are kept in static state, so they are cleared for the tests that follow.
    LateContent::reset();
}

// Music plays on across a scene load: the next scene's source takes up the voice where it is.
TEST(SoundSource, OneThatCarriesOverIsTakenUpByTheNextScenesSourceOfTheSameClip) {
    Speaker speaker;
    auto& music = speaker.addSource("sounds/music_loop.ogg", true);
    music.carriesOver = true;
    music.play();
    // The voice is remembered by its id, which stays usable when the source that started it is
    // gone. An id of 0 means nothing was started.
    const VoiceId voice = music.voice();
    ASSERT_NE(voice, 0u);
    speaker.test.step(5);
    // Gives up the fixture's hold on the node, so that the old scene's end can destroy it. From
    // here on music may dangle and must not be used.
    speaker.node.reset();

    auto addMusic = [&](Scene& scene) -> SoundSource& {
        auto& next = scene.createNode("Speaker")->addComponent<SoundSource>();
        next.clip = "sounds/music_loop.ogg";
        next.loop = true;
        next.carriesOver = true;
        return next;
    };
    Scene& second = speaker.test.engine().resetScene("Second");
    EXPECT_TRUE(AudioDevice::shared().isPlaying(voice)) << "the old scene's end leaves it playing";
    SoundSource& taker = addMusic(second);
    // The same clip with carriesOver set on both sides: play() hands the existing voice to the new
    // source, so the id is unchanged.
    taker.play();
    EXPECT_EQ(taker.voice(), voice) << "not started again";
    speaker.test.step(3);
    EXPECT_TRUE(taker.isPlaying());

    // A scene whose source does not carry over starts its own; the carried voice stops after a frame.
    Scene& third = speaker.test.engine().resetScene("Third");
    // carriesOver is left at its default here, so the same clip gets a new voice and the carried
    // one finds no taker.
    auto& other = third.createNode("Speaker")->addComponent<SoundSource>();
    other.clip = "sounds/music_loop.ogg";
    other.loop = true;
    other.play();
    EXPECT_NE(other.voice(), voice);
    // The frame in which the carried voice, still unclaimed, is given up.
    speaker.test.step(1);
    EXPECT_FALSE(AudioDevice::shared().isPlaying(voice));
    EXPECT_TRUE(other.isPlaying());
    other.stop();
}

// The loudest moment of a level: the blast, the failure jingle, the fuse and the music at once.
TEST(AudioMix, VoicesThatWouldPassFullScaleAreTurnedDownTogetherAndComeBackAsTheyEnd) {
    Speaker speaker(0.05);
    struct Voice {
        const char* clip;
        float volume;
        bool loop;
    };
    const Voice voices[] = {{"sounds/music_loop.ogg", 0.25f, true},
                            {"sounds/fuse.ogg", 0.6f, true},
                            {"sounds/explosion.ogg", 1.0f, false},
                            {"sounds/failure.ogg", 0.8f, false},
                            {"sounds/victory.ogg", 0.8f, false}};
    std::vector<SoundSource*> sources;
    float sum = 0.0f;
    // Voices are added one at a time and the ceiling is checked after each, so the gain has to
    // drop as soon as a new voice would push the mix over it.
    for (const Voice& voice : voices) {
        auto& source = speaker.addSource(voice.clip, voice.loop);
        source.volume = voice.volume;
        source.play();
        sources.push_back(&source);
        // Adds up the worst case, as if the peaks coincided: a clip peaking at 0.9 played at
        // volume 0.8 would add 0.72.
        sum += AudioDevice::shared().load(speaker.test.engine().content().file(voice.clip))->peak() *
               voice.volume;
        EXPECT_LE(AudioDevice::shared().mixPeak(), AudioDevice::kMixCeiling + 1e-5f) << voice.clip;
    }
    ASSERT_GT(sum, 1.0f) << "the voices alone would clip";
    EXPECT_LT(AudioDevice::shared().mixGain(), 1.0f);
    // The gain with the five voices at once, which the recovery is measured against.
    float lowest = AudioDevice::shared().mixGain();
    // 60 frames of 0.05 s are 3 s. GameSounds holds the one-shots under 2.5 s, so they have ended
    // by then and the gain has had time to rise.
    for (int frame = 0; frame < 60; ++frame) {
        speaker.test.step(1);
        EXPECT_LE(AudioDevice::shared().mixPeak(), AudioDevice::kMixCeiling + 1e-5f);
    }
    // Only the loops are left, well under the ceiling: the gain has come back all the way.
    EXPECT_GT(AudioDevice::shared().mixGain(), lowest);
    EXPECT_FLOAT_EQ(AudioDevice::shared().mixGain(), 1.0f);
    for (SoundSource* source : sources)
        source->stop();
}

TEST(SoundSource, SharesLoadedSoundsAndReportsAMissingOneOnce) {
    Speaker speaker;
    auto& first = speaker.addSource("sounds/buy.ogg");
    auto& second = speaker.addSource("sounds/buy.ogg");
    first.play();
    second.play();
    EXPECT_TRUE(first.isPlaying());
    EXPECT_TRUE(second.isPlaying());
    const std::string file = speaker.test.engine().content().file("sounds/buy.ogg");
    // Compares the shared pointers, so it holds only if both loads return the same clip object,
    // not an equal copy.
    EXPECT_EQ(AudioDevice::shared().load(file), AudioDevice::shared().load(file));

    // The missing clip is played twice and then asked for its length, yet the log may hold just
    // one error naming it.
    auto& missing = speaker.addSource("sounds/no_such_sound.ogg");
    missing.play();
    missing.play();
    EXPECT_FALSE(missing.isPlaying());
    EXPECT_EQ(missing.clipLength(), 0.0f);
    int errors = 0;
    for (const LogLine& line : Log::lines())
        errors += line.level == LogLevel::Error && line.text.find("no_such_sound.ogg") != std::string::npos;
    EXPECT_EQ(errors, 1);
}

// A window's device that opens only when the test lets it, and plays only clips it decoded itself.
class LateDevice : public AudioDevice {
  public:
    // What start() was given, kept while the voice plays, so that tests can see which voices a
    // handover passed on and how.
    struct Started {
        VoiceId id;
        float volume;
        bool loop;
    };
    bool silent() const override { return false; }
    void stop(VoiceId voice) override {
        std::erase_if(started, [&](const Started& s) { return s.id == voice; });
    }
    bool isPlaying(VoiceId voice) const override {
        return std::any_of(started.begin(), started.end(), [&](const Started& s) { return s.id == voice; });
    }
    size_t playingCount() const override { return started.size(); }
    std::vector<Started> started;
    bool silenced = false;

  protected:
    // Records the mute state at the moment levels are applied. Without this call silenced stays
    // false, even if the mute is set.
    void applyOutputLevels() override { silenced = muted(); }
    // A type of its own, so that start() can tell clips this device decoded from clips loaded by
    // another device.
    struct OwnClip : SoundClip {
        using SoundClip::SoundClip;
    };
    // Refuses a foreign clip by returning false. A source that kept its clip from the silent
    // device would therefore fail to play, which is how the tests notice a clip that was not
    // loaded again.
    bool start(VoiceId id, const SoundClip& clip, float volume, bool loop) override {
        if (!dynamic_cast<const OwnClip*>(&clip))
            return false;
        started.push_back({id, volume, loop});
        return true;
    }
    std::shared_ptr<const SoundClip> decode(const std::string& file) override {
        return std::make_shared<OwnClip>(file, 1.0f);
    }
};

// Replaces the shared device's opener for the length of one test and holds the opening back until
// letOpen(). Build it before the Speaker: the engine then starts while the device is still
// opening, and is torn down before the device is shut down.
struct LateOpening {
    using Maker = std::function<std::unique_ptr<AudioDevice>()>;
    std::promise<void> gate;
    // Stays null until the maker has run, and also when there is no maker. It does not own the
    // device, which is returned to AudioDevice.
    std::atomic<AudioDevice*> made{nullptr};  // set on the opening thread
    // With false the maker is empty, and the opener reports "no card" and returns no device.
    explicit LateOpening(bool opens)
        : LateOpening(opens ? Maker([] { return std::make_unique<LateDevice>(); }) : Maker()) {}
    explicit LateOpening(Maker maker) {
        AudioDevice::shutdown();
        // A std::function needs a callable that can be copied, and a std::future cannot be, hence
        // the shared one.
        std::shared_future<void> open = gate.get_future().share();
        // The lambda captures this to set made, so the object has to stay where it is until the
        // destructor has shut the device down.
        AudioDevice::setOpener([this, open, maker](std::string& reason) -> std::unique_ptr<AudioDevice> {
            open.wait();
            if (maker) {
                auto device = maker();
                made = device.get();
                return device;
            }
            reason = "no card";
            return nullptr;
        });
        AudioDevice::open(false);
    }
    AudioDevice* device() const { return made.load(); }
    // The opener and the mute are static and would outlast this object, so both are put back for
    // later tests.
    ~LateOpening() {
        AudioDevice::shutdown();
        AudioDevice::setOpener({});
        AudioDevice::setMuted(false);
    }
    // Steps until `done` (a bounded wait on the opening thread).
    void letOpen(Speaker& speaker, const std::function<bool()>& done) {
        // A promise can be fulfilled once, so letOpen() may be called once per object. The wait
        // gives up after 500 rounds of at least 2 ms, about a second, without reporting it;
        // callers check the outcome themselves.
        gate.set_value();
        for (int i = 0; i < 500 && !done(); ++i) {
            speaker.test.step(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // One frame more after the condition is met, so that sources get to react to it.
        speaker.test.step(1);
    }
};

TEST(SoundSource, AWindowsDeviceOpensWithoutHoldingUpFramesAndTakesOverWhatPlays) {
    LateOpening opening(true);
    Speaker speaker;
    auto& music = speaker.addSource("sounds/music_loop.ogg", true);
    music.volume = 0.4f;
    music.playOnStart = true;
    auto& coin = speaker.addSource("sounds/coin.ogg");
    // Asking for the length makes the source load its clip while the gate is still shut.
    ASSERT_GT(coin.clipLength(), 0.0f);  // loaded from the silent device
    speaker.test.step(3);
    EXPECT_TRUE(AudioDevice::shared().silent());
    ASSERT_TRUE(music.isPlaying());

    opening.letOpen(speaker, [] { return !AudioDevice::shared().silent(); });
    ASSERT_FALSE(AudioDevice::shared().silent());
    // The cast is valid only after the check above, since the silent device is not a LateDevice.
    auto& device = static_cast<LateDevice&>(AudioDevice::shared());
    // Only the music was playing, so one voice was handed over; the coin was loaded but not
    // started.
    ASSERT_EQ(device.started.size(), 1u);
    EXPECT_TRUE(device.started[0].loop);
    EXPECT_FLOAT_EQ(device.started[0].volume, 0.4f);
    EXPECT_TRUE(music.isPlaying());  // the same voice, now on the new device

    // A clip loaded before the handover is loaded again from the new device.
    coin.play();
    // LateDevice::start() refuses clips it did not decode, so this can pass only if the coin's
    // clip was loaded anew.
    EXPECT_TRUE(coin.isPlaying());
    music.stop();
    EXPECT_FALSE(music.isPlaying());
}

TEST(SoundSource, AMuteChosenWhileTheDeviceOpensHoldsOnTheDeviceThatTakesOver) {
    LateOpening opening(true);
    Speaker speaker;
    auto& music = speaker.addSource("sounds/music_loop.ogg", true);
    music.playOnStart = true;
    speaker.test.step(1);
    // Set while the silent device is still the shared one; the new device has to learn of it when
    // it takes over.
    AudioDevice::setMuted(true);
    opening.letOpen(speaker, [] { return !AudioDevice::shared().silent(); });
    ASSERT_FALSE(AudioDevice::shared().silent());
    EXPECT_TRUE(static_cast<LateDevice&>(AudioDevice::shared()).silenced);
    EXPECT_TRUE(music.isPlaying());
}

TEST(SoundSource, AWindowsDeviceThatCannotOpenLeavesTheGameSilent) {
    LateOpening opening(false);
    Speaker speaker;
    auto& music = speaker.addSource("sounds/music_loop.ogg", true);
    music.playOnStart = true;
    // The shared device stays silent in this case, so the log line that carries the opener's
    // reason is the sign that the opening has ended.
    auto told = [] {
        for (const LogLine& line : Log::lines())
            if (line.text.find("No sound output (no card)") != std::string::npos)
                return true;
        return false;
    };
    opening.letOpen(speaker, told);
    EXPECT_TRUE(told());
    EXPECT_TRUE(AudioDevice::shared().silent());
    EXPECT_TRUE(music.isPlaying());
}

// A device that decodes in the background (the browser's) until the test says a decoding is done.
class DecodingDevice : public LateDevice {
  public:
    // A file is listed once, however often decode() is asked for it.
    std::vector<std::string> asked;  // in the order decodings were started
    std::set<std::string> done;
    // Covers the files asked for so far; one asked for later needs another call.
    void finishAll() { done.insert(asked.begin(), asked.end()); }
    bool decoding(const std::string& file) const override {
        return std::count(asked.begin(), asked.end(), file) > 0 && !done.contains(file);
    }
    uint64_t decodingsFinished() const override { return done.size(); }

  protected:
    bool decodesInBackground() const override { return true; }
    // The first request just notes the file and returns null. Null here means "not yet", as
    // decoding() tells, and a later request gets the clip once the file is in done.
    std::shared_ptr<const SoundClip> decode(const std::string& file) override {
        if (std::count(asked.begin(), asked.end(), file) == 0)
            asked.push_back(file);
        return done.contains(file) ? LateDevice::decode(file) : nullptr;
    }
};

// The browser's device opens a few frames in, while the silent one plays: it takes over once it has
// decoded what plays, and decodes the other sounds ahead, one a frame.
TEST(SoundSource, ADeviceThatDecodesInTheBackgroundTakesOverOnceItHasWhatPlays) {
    LateOpening opening(LateOpening::Maker([] { return std::make_unique<DecodingDevice>(); }));
    Speaker speaker;
    auto& music = speaker.addSource("sounds/music_loop.ogg", true);
    music.playOnStart = true;
    auto& coin = speaker.addSource("sounds/coin.ogg");
    speaker.test.step(2);
    ASSERT_TRUE(music.isPlaying());  // on the silent device

    // Waits for the device to be made, not for the shared one to change: the music is not decoded
    // yet, so the silent device must stay in place.
    opening.letOpen(speaker, [&] { return opening.device() != nullptr; });
    speaker.test.step(3);
    ASSERT_TRUE(AudioDevice::shared().silent()) << "took over without the music decoded";
    auto& device = *static_cast<DecodingDevice*>(opening.device());
    const Content& content = speaker.test.engine().content();
    // Just the playing clip has been asked for; the coin waits until the handover is over.
    EXPECT_EQ(device.asked, std::vector<std::string>{content.file("sounds/music_loop.ogg")});

    device.finishAll();
    speaker.test.step(1);
    ASSERT_FALSE(AudioDevice::shared().silent());
    EXPECT_TRUE(music.isPlaying()) << "the music went over to the new device";
    speaker.test.step(2);
    EXPECT_EQ(device.asked, (std::vector<std::string>{content.file("sounds/music_loop.ogg"),
                                                      content.file("sounds/coin.ogg")}))
        << "decoded ahead, before anything plays it";
    // A one-shot asked for during its decoding is dropped, not queued, so a second play() is
    // needed after finishAll().
    coin.play();
    EXPECT_FALSE(coin.isPlaying()) << "still decoding: silent, not late";
    device.finishAll();
    coin.play();
    EXPECT_TRUE(coin.isPlaying()) << "a sound being decoded was taken for unreadable";
    for (const LogLine& line : Log::lines())
        EXPECT_NE(line.level, LogLevel::Error) << line.text;
    music.stop();
}

// A loop asked for while its sound is being decoded starts once the decoding is done.
TEST(SoundSource, ALoopWaitsForItsDecoding) {
    LateOpening opening(LateOpening::Maker([] { return std::make_unique<DecodingDevice>(); }));
    Speaker speaker;
    auto& music = speaker.addSource("sounds/music_loop.ogg", true);
    // Nothing plays yet, so there is nothing to decode first and the device takes over without
    // finishAll().
    opening.letOpen(speaker, [] { return !AudioDevice::shared().silent(); });
    ASSERT_FALSE(AudioDevice::shared().silent());
    auto& device = static_cast<DecodingDevice&>(AudioDevice::shared());
    music.play();
    speaker.test.step(2);
    EXPECT_FALSE(music.isPlaying());
    device.finishAll();
    // The loop's request was kept, so it starts within a frame of the decoding's end without
    // another play().
    speaker.test.step(1);
    EXPECT_TRUE(music.isPlaying());
    music.stop();
}

TEST(SoundSource, IsSetUpInContentFiles) {
    ComponentRegistry registry;
    registerEngineComponents(registry);
    TestEngine test(0.1, std::move(registry));
    std::vector<JsonFieldReader::PendingReference> references;
    auto node = test.engine().content().buildNode(nlohmann::json::parse(R"({"name": "Music", "components": [
        {"type": "SoundSource", "clip": "sounds/music_loop.ogg", "volume": 0.4, "loop": true, "playOnStart": true}]})"),
                                                  "Music", references);
    test.scene().add(node);
    // 200 steps of 0.1 s are 20 s, twice the 10 s that GameSounds allows a loop, so still playing
    // shows that both playOnStart and loop were read from the JSON.
    test.step(200);
    auto* music = node->getComponent<SoundSource>();
    EXPECT_FLOAT_EQ(music->volume, 0.4f);
    EXPECT_TRUE(music->isPlaying());
}

// The generated sounds: all there, in the format the game ships, small, and the loops without a seam.
// They are decoded by SDL_mixer, as the game decodes them, into a silent output of the files' own rate.
TEST(GameSounds, AreShortMonoOggsAndTheLoopsJoinSmoothly) {
    const std::string dir = COREBREAKER_CONTENT_DIR "/sounds/";
    const char* names[] = {"pickaxe_hit",      "block_break", "coin",    "fuse",    "explosion", "buy",
                           "not_enough_money", "button",      "victory", "failure", "music_loop"};
    // The driver is chosen when the audio subsystem starts, so the hint has to come first. The
    // dummy driver needs no sound card.
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    // Mix_LoadWAV converts to the format opened here. Matching the files' rate and mono layout
    // keeps the sample count and the steps between samples free of resampling.
    ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_S16LSB, 1, 1024), 0) << Mix_GetError();
    uintmax_t totalBytes = 0;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const std::string file = dir + name + ".ogg";
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        totalBytes += bytes.size();
        const auto info = readOggVorbisInfo(bytes);
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->sampleRate, 22050);
        EXPECT_EQ(info->channels, 1);

        Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
        ASSERT_NE(chunk, nullptr) << Mix_GetError();
        // alen counts bytes and a sample takes two. The samples are copied out because the chunk
        // is freed before they are measured.
        std::vector<int16_t> samples(chunk->alen / 2);
        std::memcpy(samples.data(), chunk->abuf, samples.size() * 2);
        Mix_FreeChunk(chunk);
        // The length the silent device gives a sound is the one the mixer plays.
        EXPECT_EQ(info->samples, samples.size());
        const double seconds = samples.size() / 22050.0;
        const bool loops = std::string(name) == "music_loop" || std::string(name) == "fuse";
        EXPECT_GT(seconds, 0.05);
        EXPECT_LT(seconds, loops ? 10.0 : 2.5);

        int peak = 0;
        int largestStep = 0;
        for (size_t i = 0; i < samples.size(); ++i) {
            peak = std::max(peak, std::abs(int(samples[i])));
            if (i > 0)
                largestStep = std::max(largestStep, std::abs(samples[i] - samples[i - 1]));
        }
        EXPECT_GT(peak, 3000) << "too quiet to hear";
        EXPECT_LT(peak, 32000) << "clips";
        // The step heard when a loop jumps from its last sample back to its first.
        const int joint = std::abs(samples.front() - samples.back());
        if (std::string(name) == "music_loop") {
            // The music is smooth: the join must step no further than the samples beside it do.
            const size_t n = samples.size();
            // The larger of the first and the last step in the clip. If these are 40 and 60, the
            // join may be up to 2 * 60 + 16 = 136; the 16 leaves some room where the music is
            // nearly flat at its ends.
            const int beside =
                std::max(std::abs(samples[1] - samples[0]), std::abs(samples[n - 1] - samples[n - 2]));
            EXPECT_LE(joint, 2 * beside + 16) << "a click where the loop joins";
        } else if (loops) {
            // The fuse is noise: the join must not stand out from its own roughness.
            EXPECT_LE(joint, largestStep) << "a click where the loop joins";
        } else {
            // A one-shot stops dead after its last sample, so that sample has to be close to zero.
            EXPECT_LT(std::abs(int(samples.back())), 200) << "ends with a click";
        }
    }
    // The mixer is closed before the audio subsystem it runs on.
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // Small enough for a phone to fetch on mobile data (the same sounds as WAV were 700 kB).
    EXPECT_LT(totalBytes, 150u * 1024);
}

}  // namespace
}  // namespace eng
