#include "engine/audio/AudioService.h"

#include "engine/audio/AudioDevice.h"
#include "engine/audio/SoundSource.h"
#include "engine/platform/LateContent.h"
#include "engine/scene/Engine.h"

namespace eng {

AudioService::AudioService(Scene& scene) : scene_(scene) {
    AudioDevice::open(scene.engine().headless());
}

void AudioService::advance() {
    AudioDevice::adoptOpened();
    AudioDevice& device = AudioDevice::shared();
    device.advance(scene_.engine().clock().deltaTime());
    device.advanceMix(scene_.engine().clock().deltaTime());
    SoundSource::stopVoicesNotTakenUp();
    if (waiting_.empty() || LateContent::arrivals() == arrivalsSeen_)
        return;
    arrivalsSeen_ = LateContent::arrivals();
    // A start may wait again (for another file), so the list is taken first.
    std::vector<Callback<>> due;
    due.swap(waiting_);
    for (Callback<>& start : due)
        if (start.alive())
            start();
}

void AudioService::whenContentArrives(Callback<> start) {
    if (waiting_.empty())
        arrivalsSeen_ = LateContent::arrivals();
    waiting_.push_back(std::move(start));
}

}  // namespace eng
