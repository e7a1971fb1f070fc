#pragma once
// The overlay's mute button. It applies the player's stored choice when the level starts and flips it
// on a press: the whole sound output goes quiet (or comes back where it is), the button shows the
// speaker crossed out or sounding, and the choice is kept in the settings file for the next launch.
//
// It drives the button "MuteButton" of the UI document on its own node.

#include <any>
#include <string>

#include "core/Settings.h"
#include "engine/scene/Component.h"

namespace eng {
class Button;
}

namespace game {

class MuteToggle : public eng::ComponentOf<MuteToggle> {
  public:
    static constexpr const char* kTypeName = "MuteToggle";

    std::string soundOnPicture = "textures/ui/sound_on.png";
    std::string soundOffPicture = "textures/ui/sound_off.png";

    void describe(eng::Fields& f) override;
    void start() override;

    bool muted() const { return settings.muted; }

  private:
    void Toggle();
    void apply();
    void OnLevelEnded(const std::any&);
    std::string settingsFile() const;

    eng::Button* muteButton = nullptr;
    Settings settings;
};

}  // namespace game
