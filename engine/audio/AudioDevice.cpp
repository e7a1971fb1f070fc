#include "engine/audio/AudioDevice.h"

#include <stdexcept>

#include "engine/audio/MixerAudioDevice.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/platform/Log.h"

namespace eng {

std::unique_ptr<AudioDevice> AudioDevice::shared_;
bool AudioDevice::chosen_ = false;
bool AudioDevice::muted_ = false;

void AudioDevice::setMuted(bool muted) {
    muted_ = muted;
    shared().applyMute();
}

AudioDevice& AudioDevice::shared() {
    if (!shared_)
        shared_ = std::make_unique<NullAudioDevice>();
    return *shared_;
}

AudioDevice& AudioDevice::open(bool headless) {
    if (chosen_)
        return shared();
    chosen_ = true;
    if (!headless) {
        std::string reason;
        if (auto mixer = MixerAudioDevice::open(reason)) {
            shared_ = std::move(mixer);
            shared_->applyMute();
            return *shared_;
        }
        Log::info("No sound output (" + reason + "); the game plays silently");
    }
    return shared();
}

void AudioDevice::shutdown() {
    shared_.reset();
    chosen_ = false;
}

std::shared_ptr<const SoundClip> AudioDevice::load(const std::string& file) {
    if (auto it = sounds_.find(file); it != sounds_.end())
        return it->second;
    if (unreadable_.contains(file))
        return nullptr;
    try {
        auto clip = decode(file);
        sounds_.emplace(file, clip);
        return clip;
    } catch (const std::runtime_error& e) {
        unreadable_.insert(file);
        Log::error("Cannot load the sound \"" + file + "\": " + e.what());
        return nullptr;
    }
}

VoiceId AudioDevice::nextVoiceId() {
    static VoiceId next = 0;
    return ++next;
}

}  // namespace eng
