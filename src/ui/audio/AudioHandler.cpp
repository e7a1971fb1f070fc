/*
 * Maps child names to sound sources once at start; each play or stop, whether called directly or
 * from an animation event, looks its source up there.
 */
#include "ui/audio/AudioHandler.h"

namespace game {

void AudioHandler::start() {
    // Only direct children count, and of two with the same name the later one wins. A sound asked
    // for before this has run is unknown, so nothing plays.
    for (const auto& child : node().children())
        if (auto source = child->getShared<eng::SoundSource>())
            audioSources[child->name()] = source;
}

void AudioHandler::onAnimationEvent(const eng::AnimationEvent& event) {
    if (event.name == "playSound")
        playSound(event.argument);
    if (event.name == "stopSound")
        stopSound(event.argument);
}

eng::SoundSource* AudioHandler::find(const std::string& name) const {
    auto it = audioSources.find(name);
    return it == audioSources.end() ? nullptr : it->second.get();
}

eng::SoundSource* AudioHandler::playSound(const std::string& name) {
    eng::SoundSource* source = find(name);
    if (source) {
        source->play();
        played_.push_back(name);
    }
    return source;
}

eng::SoundSource* AudioHandler::playSoundWithFade(const std::string& name, float) {
    return playSound(name);
}

void AudioHandler::stopSound(const std::string& name) {
    if (eng::SoundSource* source = find(name))
        source->stop();
}

}  // namespace game
