#pragma once
// Tells the player once, over the game, that progress cannot be saved: the save files no longer reach
// the data folder (full, read-only, or not a folder at all), or the browser's storage refuses them. The
// game goes on, and the last save set that was written stays whole; the log names what failed.
//
// It shows the label "SaveFailureLabel" of the UI document on its own node for a few seconds, once per
// run of the game, however many scenes follow.

#include "engine/scene/Component.h"

namespace eng {
class Label;
}

namespace game {

class SaveFailureNotice : public eng::ComponentOf<SaveFailureNotice> {
  public:
    static constexpr const char* kTypeName = "SaveFailureNotice";

    // Whether the player was told in this run; a reload does not tell again.
    static bool Told;

    // Seconds of game time the notice stays up.
    float showTime = 5.0f;

    void describe(eng::Fields& f) override;
    void start() override;
    void update() override;

  private:
    void show();

    eng::Label* label = nullptr;
};

}  // namespace game
