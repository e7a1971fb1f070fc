/*
 * Turns hub events and overlay clicks into named sounds, played through the AudioHandler on the
 * same node. The coin cue also depends on the coin total remembered from the announcement before.
 */
#include "ui/audio/SoundCues.h"

#include "core/Hub.h"
#include "core/Util.h"
#include "engine/scene/JsonFields.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UIScreen.h"
#include "ui/audio/AudioHandler.h"

namespace game {

void SoundCues::start() {
    if (!getComponent<AudioHandler>())
        throw eng::ContentError("SoundCues on " + node().path() + " needs an AudioHandler beside it");
    Hub::on(HubEvent::MoneyUpdate, HubCallback::bind(this, &SoundCues::OnMoneyUpdate));
    Hub::on(HubEvent::Buy, HubCallback::bind(this, &SoundCues::OnBuy));
    Hub::on(HubEvent::BuyNotEnoughMoney, HubCallback::bind(this, &SoundCues::OnBuyNotEnoughMoney));
    Hub::on(HubEvent::CoreExplosionBegin, HubCallback::bind(this, &SoundCues::OnCoreExplosionBegin));
    Hub::on(HubEvent::LevelFailed, HubCallback::bind(this, &SoundCues::OnLevelFailed));
    scene().service<eng::UIScreen>().onClick(eng::Callback<>::bind(this, &SoundCues::OnButtonClick));
    // Heard only if the AudioHandler's own start has already filled its map; before that the name
    // is unknown and the call passes in silence.
    play(kMusic);
}

void SoundCues::play(const char* name) {
    if (AudioHandler* audio = getComponent<AudioHandler>())
        audio->playSound(name);
}

// Spending is heard as the purchase itself, so only a rise of the coins rings the coin.
void SoundCues::OnMoneyUpdate(const std::any& payload) {
    // The payload must hold exactly an int, or any_cast throws.
    int coins = std::any_cast<int>(payload);
    if (knownCoins && coins > *knownCoins)
        play(kCoin);
    // Stored after a fall too, so the next gain is measured from the lower total: 50, 30, 40 rings
    // once, at 40.
    knownCoins = coins;
}

void SoundCues::OnBuy(const std::any&) {
    play(kBuy);
}

void SoundCues::OnBuyNotEnoughMoney(const std::any&) {
    play(kNotEnoughMoney);
}

void SoundCues::OnCoreExplosionBegin(const std::any&) {
    startRoutine(Util::Schedule([this] { play(kVictory); }, victoryDelay));
}

void SoundCues::OnLevelFailed(const std::any&) {
    play(kFailure);
}

void SoundCues::OnButtonClick() {
    play(kButton);
}

}  // namespace game
