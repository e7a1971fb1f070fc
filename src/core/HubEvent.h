#pragma once
// Every event that travels through the hub. The payload each one carries is fixed per event; the comment
// names it where there is one.

namespace game {

enum class HubEvent : int {
    Clean = 0,
    LevelAbandoned = 1,
    StartLevel = 2,
    ContinueClick = 3,
    RetryClicked = 4,
    CreateDrill = 5,    // DrillOrder
    ThrowDynamite = 6,  // DynamiteOrder
    Buy = 7,            // BuyOrder
    MoneyUpdate = 8,    // int: the new coin total
    CoreExplosionBegin = 9,
    DynamiteExplosion = 10,
    StartMoving = 11,
    LevelFailed = 12,
    PlayClicked = 13,
    NoPlayer = 14,
    EquipPickaxe = 15,  // std::string: the item's id
    BuyNotEnoughMoney = 16,
};

inline constexpr int kHubEventCount = 17;

const char* hubEventName(HubEvent event);

}  // namespace game
