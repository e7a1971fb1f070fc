/*
 * Opens the audio device on construction; each advance() calls adoptOpened() before it hands the
 * frame's delta time to shared().
 */
#include "engine/audio/AudioService.h"

#include "engine/audio/AudioDevice.h"
#include "engine/scene/Engine.h"

namespace eng {

AudioService::AudioService(Scene& scene) : scene_(scene) {
    AudioDevice::open(scene.engine().headless());
}

void AudioService::advance() {
    AudioDevice::adoptOpened();
    AudioDevice::shared().advance(scene_.engine().clock().deltaTime());
}

}  // namespace eng
