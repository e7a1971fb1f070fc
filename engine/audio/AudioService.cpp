/*
 * Does a scene's audio work once a frame and retries sounds that were not ready. advance() moves
 * voices and mix on by the frame's game time, starts at most one requested decoding, then calls
 * the waiting starts if the readiness count has changed. Requests and waiters only queue up until
 * then.
 */
#include "engine/audio/AudioService.h"

#include <algorithm>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/BrowserSoundDecoder.h"
#include "engine/audio/SoundSource.h"
#include "engine/platform/LateContent.h"
#include "engine/scene/Engine.h"

namespace eng {

AudioService::AudioService(Scene& scene) : scene_(scene) {
    AudioDevice::open(scene.engine().headless());
}

void AudioService::advance() {
    // Comes before shared() is read, so that the rest of the frame works on the device that took
    // over.
    AudioDevice::adoptOpened();
    AudioDevice& device = AudioDevice::shared();
    device.advance(scene_.engine().clock().deltaTime());
    device.advanceMix(scene_.engine().clock().deltaTime());
    SoundSource::stopVoicesNotTakenUp();
    BrowserSoundDecoder::copyFinished();
    prepareOne();
    if (waiting_.empty() || readiness() == readinessSeen_)
        return;
    readinessSeen_ = readiness();
    // A start may wait again (for another file), so the list is taken first.
    std::vector<Callback<>> due;
    due.swap(waiting_);
    for (Callback<>& start : due)
        if (start.alive())
            start();
}

void AudioService::whenContentArrives(Callback<> start) {
    // Later waiters share the first one's baseline, so one may be called early and have to wait
    // again.
    if (waiting_.empty())
        readinessSeen_ = readiness();
    waiting_.push_back(std::move(start));
}

uint64_t AudioService::readiness() {
    return LateContent::arrivals() + AudioDevice::shared().decodingsFinished();
}

void AudioService::prepare(const std::string& file) {
    if (std::find(toPrepare_.begin(), toPrepare_.end(), file) == toPrepare_.end())
        toPrepare_.push_back(file);
}

// One a frame: starting a decoding reads the file and hands it over, which adds up over every sound.
void AudioService::prepareOne() {
    if (preparedGeneration_ != AudioDevice::generation()) {
        preparedGeneration_ = AudioDevice::generation();
        prepared_.clear();
    }
    // Sizes suffice: prepared_ takes names only from toPrepare_, which holds no duplicates.
    if (prepared_.size() == toPrepare_.size())
        return;
    for (const std::string& file : toPrepare_) {
        // A file still pending is passed over and looked at again next frame, without holding up
        // those behind it.
        if (prepared_.contains(file) || LateContent::pending(file))
            continue;
        AudioDevice::shared().prepare(file);
        prepared_.insert(file);
        return;
    }
}

}  // namespace eng
