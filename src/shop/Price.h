#pragma once
// The planet's price tag: world text showing the reward for winning the planet ("+150"), paid on top of
// the last coin total announced on the hub when the player presses Continue.

#include <any>
#include <cstdint>
#include <string>

#include "engine/render/TextMesh.h"
#include "engine/scene/Component.h"
#include "engine/scene/Refs.h"

namespace game {

class Price : public eng::ComponentOf<Price> {
  public:
    static constexpr const char* kTypeName = "Price";

    eng::Ref<eng::TextMesh> text;
    // True: the tag draws, shows and pays a coin reward. False: it keeps its template's text, pays nothing.
    bool coinPrice = false;
    std::string itemId;

    void describe(eng::Fields& f) override;
    void start() override;

    // Tags have no animation of their own; the planet's victory sequence moves them.
    void Play() {}

    int32_t reward() const { return value; }

    static constexpr int32_t kBaseReward = 100;
    static constexpr int32_t kRewardStep = 50;
    static constexpr int kRewardSteps = 5;

  private:
    void OnMoneyUpdate(const std::any& payload);
    void OnContinueClick(const std::any& payload);

    int32_t value = 0;
    int32_t currentMoney = 0;
};

}  // namespace game
