/*
 * Gives a hub event's name, as the hub's error messages use it. Names stand at the position of
 * their enum number, so both lists must change together; numbers outside them give "unknown
 * event".
 */
#include "core/HubEvent.h"

namespace game {

const char* hubEventName(HubEvent event) {
    static constexpr const char* kNames[kHubEventCount] = {
        "Clean",
        "LevelAbandoned",
        "StartLevel",
        "ContinueClick",
        "RetryClicked",
        "CreateDrill",
        "ThrowDynamite",
        "Buy",
        "MoneyUpdate",
        "CoreExplosionBegin",
        "DynamiteExplosion",
        "StartMoving",
        "LevelFailed",
        "PlayClicked",
        "NoPlayer",
        "EquipPickaxe",
        "BuyNotEnoughMoney",
    };
    int index = static_cast<int>(event);
    return index >= 0 && index < kHubEventCount ? kNames[index] : "unknown event";
}

}  // namespace game
