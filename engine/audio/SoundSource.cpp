/*
 * Plays a clip through the shared audio device and holds the resulting voice by its id, where 0
 * means none. play() first tries to take up a looping voice left by an earlier source, then starts
 * a new one, or waits for a loop's file to arrive. When the source goes, its voice is either
 * parked for a successor, left to finish, or stopped. Parked voices sit in one static map keyed by
 * clip, which outlives any scene.
 */
#include "engine/audio/SoundSource.h"

#include <algorithm>

#include "engine/audio/AudioService.h"
#include "engine/platform/LateContent.h"
#include "engine/scene/Engine.h"

namespace eng {

// The voice and the loaded clip keep their defaults, so destroying a clone cannot stop the
// original's voice.
SoundSource::SoundSource(const SoundSource& other)
    : ComponentOf<SoundSource>(other),
      clip(other.clip),
      volume(other.volume),
      loop(other.loop),
      playOnStart(other.playOnStart),
      playsOut(other.playsOut),
      carriesOver(other.carriesOver) {}

SoundSource::~SoundSource() {
    stopUnlessItPlaysOut();
}

void SoundSource::describe(Fields& f) {
    f.field("clip", clip);
    f.field("volume", volume);
    f.field("loop", loop);
    f.field("playOnStart", playOnStart);
    f.field("playsOut", playsOut);
    f.field("carriesOver", carriesOver);
}

void SoundSource::created() {
    scene().service<AudioService>();
}

void SoundSource::start() {
    if (!clip.empty())
        scene().service<AudioService>().prepare(engine().content().file(clip));
    if (playOnStart)
        play();
}

void SoundSource::removed() {
    stopUnlessItPlaysOut();
}

void SoundSource::stopUnlessItPlaysOut() {
    if (carriesOver && loop && isPlaying()) {
        carriedVoices()[clip] = voice_;
        // removed() and the destructor both come through here; with the id cleared, the second
        // pass finds nothing to stop.
        voice_ = 0;
    } else if (playsOut && !loop) {
        voice_ = 0;  // the device ends the voice when the sound is over
    } else {
        stop();
    }
}

std::map<std::string, VoiceId>& SoundSource::carriedVoices() {
    static std::map<std::string, VoiceId> voices;
    return voices;
}

bool SoundSource::takeUpCarriedVoice() {
    if (!carriesOver || !loop)
        return false;
    auto& carried = carriedVoices();
    auto it = carried.find(clip);
    if (it == carried.end())
        return false;
    VoiceId voice = it->second;
    // The entry goes even if its voice has ended: then this returns false and play() starts the
    // clip afresh.
    carried.erase(it);
    if (!AudioDevice::shared().isPlaying(voice))
        return false;
    voice_ = voice;
    return true;
}

void SoundSource::stopVoicesNotTakenUp() {
    auto& carried = carriedVoices();
    for (const auto& [clip, voice] : carried)
        AudioDevice::shared().stop(voice);
    carried.clear();
}

void SoundSource::play() {
    if (takeUpCarriedVoice())
        return;
    // This also clears `waitingForFile_`, so a retry that still finds no clip has to set it again
    // below.
    stop();
    if (const SoundClip* sound = loadedClip()) {
        voice_ = AudioDevice::shared().play(*sound, std::clamp(volume, 0.0f, 1.0f), loop);
    } else if (loop && hasNode() && node().scene() && notReadyYet(engine().content().file(clip))) {
        // A one-shot heard late would be heard at the wrong moment; a loop is still wanted.
        waitingForFile_ = true;
        scene().service<AudioService>().whenContentArrives(
            Callback<>::bind(this, &SoundSource::startIfStillWanted));
    }
}

bool SoundSource::notReadyYet(const std::string& file) {
    return LateContent::pending(file) || AudioDevice::shared().decoding(file);
}

void SoundSource::startIfStillWanted() {
    // stop() clears the flag, so a callback that comes after it does nothing.
    if (waitingForFile_)
        play();
}

void SoundSource::stop() {
    waitingForFile_ = false;
    if (voice_ != 0)
        AudioDevice::shared().stop(voice_);
    voice_ = 0;
}

bool SoundSource::isPlaying() const {
    return voice_ != 0 && AudioDevice::shared().isPlaying(voice_);
}

float SoundSource::clipLength() {
    const SoundClip* sound = loadedClip();
    return sound ? sound->seconds() : 0.0f;
}

const SoundClip* SoundSource::loadedClip() {
    if (clip.empty() || !hasNode() || !node().scene())
        return nullptr;
    // A changed `clip` or a new device generation makes the kept clip stale. A null result is not
    // kept as an answer: the next call tries again.
    if (!loaded_ || loadedFrom_ != clip || loadedGeneration_ != AudioDevice::generation()) {
        loaded_ = AudioDevice::shared().load(engine().content().file(clip));
        loadedFrom_ = clip;
        loadedGeneration_ = AudioDevice::generation();
    }
    return loaded_.get();
}

}  // namespace eng
