#include "ui/StickCounter.h"

#include <string>

#include "core/GameHandler.h"
#include "core/Hub.h"
#include "engine/ui/Label.h"
#include "mining/Player.h"
#include "ui/DocumentElements.h"

namespace game {

void StickCounter::describe(eng::Fields& f) {
    f.field("player", player);
    f.field("countColor", countColor);
    f.field("emptyColor", emptyColor);
}

void StickCounter::start() {
    stickPanel = &requiredElement<eng::Element>(*this, documentRoot(*this), "StickPanel");
    stickLabel = &requiredElement<eng::Label>(*this, *stickPanel, "StickLabel");
    shown = -2;
    levelOver = false;
    Hub::on(HubEvent::CoreExplosionBegin, HubCallback::bind(this, &StickCounter::OnLevelEnded));
    Hub::on(HubEvent::LevelFailed, HubCallback::bind(this, &StickCounter::OnLevelEnded));
    update();
}

// Once the level is won or lost there is nothing left to throw at: the victory and the universe map
// keep the screen for themselves.
void StickCounter::OnLevelEnded(const std::any&) {
    levelOver = true;
    show(-1);
}

// Read every frame: sticks come and go through purchases, throws and the start of the level, and the
// count costs one look at the pack.
void StickCounter::update() {
    int sticks = sticksInPack();
    if (sticks != shown)
        show(sticks);
}

int StickCounter::sticksInPack() const {
    if (levelOver || !GameHandler::UseDynamite)
        return -1;
    const Player* miner = Player::on(player);
    if (!miner || !miner->dynamiteTemplate)
        return -1;
    return static_cast<int>(miner->dynamitePackContent().size());
}

void StickCounter::show(int sticks) {
    shown = sticks;
    stickPanel->setDisplay(sticks < 0 ? eng::Display::None : eng::Display::Flex);
    if (sticks < 0)
        return;
    stickLabel->setText(std::to_string(sticks));
    stickLabel->setTextColor(sticks == 0 ? emptyColor : countColor);
}

}  // namespace game
