#include "ui/MuteToggle.h"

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
