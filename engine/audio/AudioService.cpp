#include "engine/audio/AudioService.h"

#include "engine/audio/AudioDevice.h"
#include "engine/audio/SoundSource.h"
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
}

}  // namespace eng
