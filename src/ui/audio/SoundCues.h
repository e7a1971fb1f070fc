#pragma once
// The sounds of a level's moments. It sits beside the AudioHandler on the same node and asks it, by
// name, for the sound a player expects to hear: a quiet music loop from the start, a coin when coins
// come in (a paying block, the reward), the till when a purchase goes through and a buzz when the coins
// fall short, a click for every overlay button, a fanfare as the won planet's blocks fly apart and a
// sad jingle when a blast throws the miner off.

#include <any>
#include <optional>
#include <string>

#include "engine/scene/Component.h"

namespace game {

class AudioHandler;

class SoundCues : public eng::ComponentOf<SoundCues> {
  public:
    static constexpr const char* kTypeName = "SoundCues";

    // The names of the sound children of the AudioHandler.
    static constexpr const char* kMusic = "music";
    static constexpr const char* kCoin = "coin";
    static constexpr const char* kBuy = "buy";
    static constexpr const char* kNotEnoughMoney = "not_enough_money";
    static constexpr const char* kButton = "button";
    static constexpr const char* kVictory = "victory";
    static constexpr const char* kFailure = "failure";

    // Seconds from the core explosion to the fanfare: the moment the blocks fly apart.
    float victoryDelay = 1.5f;

    void describe(eng::Fields& f) override { f.field("victoryDelay", victoryDelay); }
    void start() override;

  private:
    void play(const char* name);

    void OnMoneyUpdate(const std::any& payload);
    void OnBuy(const std::any& payload);
    void OnBuyNotEnoughMoney(const std::any& payload);
    void OnCoreExplosionBegin(const std::any& payload);
    void OnLevelFailed(const std::any& payload);
    void OnButtonClick();

    // The coins last announced; the first announcement (the stored coins) only sets it.
    std::optional<int> knownCoins;
};

}  // namespace game
