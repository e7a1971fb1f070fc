#include "ui/MuteToggle.h"

#include "core/Hub.h"
#include "engine/audio/AudioDevice.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Button.h"
#include "ui/DocumentElements.h"

namespace game {

void MuteToggle::describe(eng::Fields& f) {
    f.field("soundOnPicture", soundOnPicture);
    f.field("soundOffPicture", soundOffPicture);
}

void MuteToggle::start() {
    muteButton = &requiredElement<eng::Button>(*this, documentRoot(*this), "MuteButton");
    muteButton->onClick(eng::Callback<>::bind(this, &MuteToggle::Toggle));
    settings = Settings::load(settingsFile());
    apply();
    Hub::on(HubEvent::CoreExplosionBegin, HubCallback::bind(this, &MuteToggle::OnLevelEnded));
    Hub::on(HubEvent::LevelFailed, HubCallback::bind(this, &MuteToggle::OnLevelEnded));
}

// Like the pause button, it belongs to play: the victory and the universe map keep the screen for their
// own titles and planets. The choice it made stays in force.
void MuteToggle::OnLevelEnded(const std::any&) {
    muteButton->setDisplay(eng::Display::None);
}

void MuteToggle::Toggle() {
    settings.muted = !settings.muted;
    apply();
    settings.save(settingsFile());
}

void MuteToggle::apply() {
    eng::AudioDevice::setMuted(settings.muted);
    muteButton->setBackgroundImage(settings.muted ? soundOffPicture : soundOnPicture);
}

std::string MuteToggle::settingsFile() const {
    return engine().dataDirectory().path() + Settings::kFile;
}

}  // namespace game
