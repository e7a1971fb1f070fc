#pragma once
// The overlay's pause button and the small panel it opens. While the panel shows, the game's world
// holds still (the clock's pause: no walking, digging, flying sticks or timers) and the panel offers
// to resume or to restart the level, which takes the same way as the retry after a failure. A level
// that has ended (won or lost) has nothing to pause, so the button goes away then.
//
// It drives the elements "PauseButton", "PausePanel", "ResumeButton" and "RestartButton" of the UI
// document on its own node.

#include <any>

#include "engine/scene/Component.h"

namespace eng {
class Button;
class Element;
}  // namespace eng

namespace game {

class PauseMenu : public eng::ComponentOf<PauseMenu> {
  public:
    static constexpr const char* kTypeName = "PauseMenu";

    PauseMenu() = default;
    // The copy finds its own elements when it starts.
    PauseMenu(const PauseMenu& other) : eng::ComponentOf<PauseMenu>(other) {}

    void start() override;
    void removed() override;

    bool panelShown() const;

  private:
    void PausePressed();
    void ResumePressed();
    void RestartPressed();
    void OnLevelEnded(const std::any& payload);
    void setPaused(bool paused);

    eng::Button* pauseButton = nullptr;
    eng::Element* pausePanel = nullptr;
    bool pausedByMe = false;
};

}  // namespace game
