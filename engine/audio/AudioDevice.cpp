#include "engine/audio/AudioDevice.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <chrono>
#ifndef __EMSCRIPTEN__
#include <future>
#endif
#include <stdexcept>
#include <system_error>

#include "engine/audio/MixerAudioDevice.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/platform/LateContent.h"
#include "engine/platform/Log.h"

namespace eng {

std::unique_ptr<AudioDevice> AudioDevice::shared_;
bool AudioDevice::chosen_ = false;
bool AudioDevice::muted_ = false;
uint64_t AudioDevice::generation_ = 0;
AudioDevice::Opener AudioDevice::opener_;

struct AudioDevice::Opening {
    std::unique_ptr<AudioDevice> device;
    std::string reason;
#ifdef __EMSCRIPTEN__
    // Opened a few frames after the first (see adoptOpened), so that neither the start-up nor the first
    // frames, which have work of their own (the planet, its resources), hold the page for it; and in a
    // task of the page's of its own, as it is as long as a frame's whole budget on a slow phone.
    int framesToWait = 10;
    bool opened = false;
#else
    std::future<void> done;
#endif
    bool ready() const {
#ifdef __EMSCRIPTEN__
        return opened;
#else
        return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
#endif
    }
    void wait() {
#ifndef __EMSCRIPTEN__
        done.wait();
#endif
    }
};

std::unique_ptr<AudioDevice::Opening> AudioDevice::opening_;

#ifdef __EMSCRIPTEN__
void AudioDevice::openInTaskOfItsOwn(void*) {
    // Gone when the game ended first.
    if (!opening_ || opening_->opened)
        return;
    opening_->device = openWindowDevice(opening_->reason);
    opening_->opened = true;
}
#endif

void AudioDevice::setMuted(bool muted) {
    muted_ = muted;
    shared().applyOutputLevels();
}

// Creating the silent device here leaves chosen_ false, so using audio early doesn't stop open
// from choosing.
AudioDevice& AudioDevice::shared() {
    if (!shared_)
        shared_ = std::make_unique<NullAudioDevice>();
    return *shared_;
}

std::unique_ptr<AudioDevice> AudioDevice::openWindowDevice(std::string& reason) {
    if (opener_)
        return opener_(reason);
    return MixerAudioDevice::open(reason);
}

void AudioDevice::setOpener(Opener opener) {
    opener_ = std::move(opener);
}

AudioDevice& AudioDevice::open(bool headless) {
    if (chosen_)
        return shared();
    chosen_ = true;
    if (headless)
        return shared();
    opening_ = std::make_unique<Opening>();
    Opening& opening = *opening_;
#ifdef __EMSCRIPTEN__
    // No threads in the browser build: its output opens in a frame of its own (and resumes with the first
    // touch; a page plays nothing before it anyway).
    (void)opening;
#else
    try {
        opening.done =
            std::async(std::launch::async, [&opening] { opening.device = openWindowDevice(opening.reason); });
    } catch (const std::system_error&) {
        // No thread to spare: the output opens here, holding up this frame once.
        opening.device = openWindowDevice(opening.reason);
        std::promise<void> opened;
        opened.set_value();
        opening.done = opened.get_future();
    }
#endif
    return shared();
}

void AudioDevice::adoptOpened() {
    if (!opening_)
        return;
#ifdef __EMSCRIPTEN__
    if (opening_->framesToWait >= 0 && opening_->framesToWait-- == 0)
        emscripten_async_call(openInTaskOfItsOwn, nullptr, 0);
#endif
    if (!opening_->ready())
        return;
    if (opening_->device && !opening_->device->hasDecoded(shared().playingVoices()))
        return;
    std::unique_ptr<Opening> opened = std::move(opening_);
    if (!opened->device) {
        Log::info("No sound output (" + opened->reason + "); the game plays silently");
        return;
    }
    takeOver(std::move(opened->device));
}

// A device that decodes in the background takes over once it has the sounds playing now (their
// decodings start here), so that none of them, the music least of all, is lost on the way.
bool AudioDevice::hasDecoded(const std::vector<PlayingVoice>& voices) {
    bool all = true;
    for (const PlayingVoice& voice : voices)
        if (!load(voice.file) && decoding(voice.file))
            all = false;
    return all;
}

void AudioDevice::takeOver(std::unique_ptr<AudioDevice> device) {
    std::vector<PlayingVoice> voices = shared().playingVoices();
    shared_ = std::move(device);
    ++generation_;
    for (const PlayingVoice& voice : voices)
        if (auto clip = shared_->load(voice.file))
            shared_->levels_[voice.id] = clip->peak() * voice.volume;
    shared_->duck();
    for (const PlayingVoice& voice : voices)
        if (auto clip = shared_->load(voice.file))
            shared_->start(voice.id, *clip, voice.volume, voice.loop);
    shared_->applyOutputLevels();
}

void AudioDevice::shutdown() {
    // A device still opening is waited for, so that nothing of it outlives the platform's SDL.
    if (opening_)
        opening_->wait();
    opening_.reset();
    shared_.reset();
    chosen_ = false;
    ++generation_;
}

VoiceId AudioDevice::play(const SoundClip& clip, float volume, bool loop) {
    VoiceId id = nextVoiceId();
    // Budgeted before it starts, so that the voice is never heard above the ceiling, not even once.
    levels_[id] = clip.peak() * volume;
    duck();
    if (start(id, clip, volume, loop))
        return id;
    levels_.erase(id);
    return 0;
}

float AudioDevice::budgeted() const {
    float sum = 0.0f;
    for (const auto& [id, level] : levels_)
        sum += level;
    return sum;
}

float AudioDevice::mixPeak() const {
    float sum = 0.0f;
    for (const auto& [id, level] : levels_)
        if (isPlaying(id))
            sum += level;
    return sum * mixGain_;
}

void AudioDevice::duck() {
    float sum = budgeted();
    if (sum * mixGain_ <= kMixCeiling)
        return;
    mixGain_ = kMixCeiling / sum;
    applyOutputLevels();
}

void AudioDevice::advanceMix(double seconds) {
    std::erase_if(levels_, [this](const auto& voice) { return !isPlaying(voice.first); });
    float sum = budgeted();
    float allowed = sum > kMixCeiling ? kMixCeiling / sum : 1.0f;
    float gain = std::min(allowed, mixGain_ + static_cast<float>(seconds) * kMixRecoveryPerSecond);
    if (gain == mixGain_)
        return;
    mixGain_ = gain;
    applyOutputLevels();
}

std::shared_ptr<const SoundClip> AudioDevice::load(const std::string& file) {
    // On its way (the browser fetches it after start): silent for now, and asked for again next time.
    // Asked first, so a file that is said to be on its way is never played from an older decoding.
    if (LateContent::pending(file))
        return nullptr;
    if (auto it = sounds_.find(file); it != sounds_.end())
        return it->second;
    if (unreadable_.contains(file))
        return nullptr;
    try {
        auto clip = decode(file);
        if (clip)
            sounds_.emplace(file, clip);
        return clip;
    } catch (const std::runtime_error& e) {
        unreadable_.insert(file);
        Log::error("Cannot load the sound \"" + file + "\": " + e.what());
        return nullptr;
    }
}

void AudioDevice::prepare(const std::string& file) {
    if (decodesInBackground() && !sounds_.contains(file) && !decoding(file))
        load(file);
}

VoiceId AudioDevice::nextVoiceId() {
    static VoiceId next = 0;
    // Incremented before use, so the first id is 1 and 0 stays free to mean no voice.
    return ++next;
}

}  // namespace eng
