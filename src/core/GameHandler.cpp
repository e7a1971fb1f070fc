/*
 * Frames one load of the main scene. created() sets the game state to Loading, so the Hub
 * component must have been created before, as its own created() clears that state. start() finds
 * the store and registers the listeners, and the level is announced at the end of that frame. Play
 * and retry differ only in the FastBoot value they store before reloading.
 */
#include "core/GameHandler.h"

#include <stdexcept>

#include "core/Hub.h"
#include "core/Util.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tweens.h"

namespace game {

bool GameHandler::UseDynamite = true;

void GameHandler::describe(eng::Fields& f) {
    f.field("useDynamite", useDynamite);
    f.field("noPlayer", noPlayer);
}

void GameHandler::created() {
    UseDynamite = useDynamite;
    eng::Tweens::setDefaultEase(eng::Ease::InOutSine);
    eng::Tweens::setCapacity(500, 250);
    Hub::gameState.emplace(GameState::Loading);
}

void GameHandler::start() {
    eng::Tweens::setCapacity(2500, 500);
    // Queued before the listeners below are registered but run after them, so OnMoneyUpdate also
    // hears the opening MoneyUpdate and stores the same total again.
    startRoutine(Util::EndOfFrame([this] { announceLevelStart(); }));

    eng::Node* hub = scene().find("Hub");
    if (!hub || !store_.assignFrom(*hub))
        throw std::runtime_error("GameHandler: there is no DataHandler on the node \"Hub\"");

    Hub::on(HubEvent::PlayClicked, HubCallback::bind(this, &GameHandler::OnPlayClicked));
    Hub::on(HubEvent::RetryClicked, HubCallback::bind(this, &GameHandler::OnRetryClicked));
    Hub::on(HubEvent::MoneyUpdate, HubCallback::bind(this, &GameHandler::OnMoneyUpdate));
}

// Runs once, when every component of the scene has started and registered.
void GameHandler::announceLevelStart() {
    Hub::emit(HubEvent::StartLevel);
    Hub::emit(HubEvent::MoneyUpdate, store().GetInt(DataType::Coins));
    if (noPlayer)
        Hub::emit(HubEvent::NoPlayer);
}

void GameHandler::quit() {
    // The state is empty until a controller creates it, so that is tested first; quitting in any
    // state but Playing abandons no level.
    if (Hub::gameState && Hub::gameState->GetState() == GameState::Playing)
        Hub::emit(HubEvent::LevelAbandoned);
}

void GameHandler::Reload() {
    engine().loadScene(kMainScene);
}

void GameHandler::OnPlayClicked(const std::any&) {
    // Stored before the reload, because the next scene's store fills itself from the save set.
    store().SetData(DataType::FastBoot, false);
    Reload();
}

void GameHandler::OnRetryClicked(const std::any&) {
    store().SetData(DataType::FastBoot, true);
    Reload();
}

void GameHandler::OnMoneyUpdate(const std::any& payload) {
    // The payload is the new total and not a difference: spending 40 of 140 coins must arrive as
    // 100. Anything but an int throws HubPayloadError and leaves the stored coins as they were.
    store().SetData(DataType::Coins, Hub::payloadOf<int>(HubEvent::MoneyUpdate, payload));
}

DataHandler& GameHandler::store() const {
    DataHandler* store = store_.get();
    if (!store)
        throw std::runtime_error("GameHandler: the store on the node \"Hub\" is gone");
    return *store;
}

}  // namespace game
