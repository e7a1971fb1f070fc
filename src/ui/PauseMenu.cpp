/*
 * Binds the document's buttons to handlers that swap the pause button for the panel and back, and
 * pass the new state to setPaused. That method is the one place here that touches the clock, and
 * pausedByMe remembers whether this menu holds the pause.
 */
#include "ui/PauseMenu.h"

#include "core/Hub.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Button.h"
#include "ui/DocumentElements.h"

namespace game {

void PauseMenu::start() {
    const eng::Element& root = documentRoot(*this);
    pauseButton = &requiredElement<eng::Button>(*this, root, "PauseButton");
    pausePanel = &requiredElement<eng::Element>(*this, root, "PausePanel");
    // Hidden whatever the document says, so play starts with the panel closed.
    pausePanel->setDisplay(eng::Display::None);
    pauseButton->onClick(eng::Callback<>::bind(this, &PauseMenu::PausePressed));
    requiredElement<eng::Button>(*this, root, "ResumeButton")
        .onClick(eng::Callback<>::bind(this, &PauseMenu::ResumePressed));
    requiredElement<eng::Button>(*this, root, "RestartButton")
        .onClick(eng::Callback<>::bind(this, &PauseMenu::RestartPressed));
    Hub::on(HubEvent::CoreExplosionBegin, HubCallback::bind(this, &PauseMenu::OnLevelEnded));
    Hub::on(HubEvent::LevelFailed, HubCallback::bind(this, &PauseMenu::OnLevelEnded));
}

// A pause must never outlive the menu that can lift it.
void PauseMenu::removed() {
    setPaused(false);
}

bool PauseMenu::panelShown() const {
    // The pointer is null until start has found the panel, and the answer is false until then.
    return pausePanel && pausePanel->display() != eng::Display::None;
}

void PauseMenu::PausePressed() {
    pausePanel->setDisplay(eng::Display::Flex);
    pauseButton->setDisplay(eng::Display::None);
    setPaused(true);
}

void PauseMenu::ResumePressed() {
    pausePanel->setDisplay(eng::Display::None);
    pauseButton->setDisplay(eng::Display::Flex);
    setPaused(false);
}

// The retry's way: the flow controller keeps the level, sets fast boot and reloads the scene.
void PauseMenu::RestartPressed() {
    // Lifted before the emit, so that this menu's pause is already gone when the retry is
    // announced.
    setPaused(false);
    Hub::emit(HubEvent::RetryClicked);
}

void PauseMenu::OnLevelEnded(const std::any&) {
    pauseButton->setDisplay(eng::Display::None);
}

void PauseMenu::setPaused(bool paused) {
    // Without a change the clock is left alone, so removing a menu that never paused does not lift
    // a pause set elsewhere.
    if (paused == pausedByMe)
        return;
    pausedByMe = paused;
    engine().clock().setPaused(paused);
}

}  // namespace game
