/*
 * Draws a random reward at start, writes it to the label and, on Continue, announces that reward
 * added to the last total heard. Until a MoneyUpdate arrives, the total counts as 0.
 */
#include "shop/Price.h"

#include "core/Hub.h"
#include "core/Util.h"
#include "engine/math/Random.h"
#include "engine/scene/Node.h"

namespace game {

void Price::describe(eng::Fields& f) {
    f.field("text", text);
    f.field("coinPrice", coinPrice);
    f.field("itemId", itemId);
}

void Price::start() {
    if (coinPrice) {
        // A draw of 3 gives 100 + 50 * 3 = 250, shown as "+250".
        value = kBaseReward + kRewardStep * eng::Random::shared().range(0, kRewardSteps);
        if (eng::TextMesh* label = text.get())
            label->text = "+" + std::to_string(value);
    }
    Hub::on(HubEvent::MoneyUpdate, HubCallback::bind(this, &Price::OnMoneyUpdate));
    Hub::on(HubEvent::ContinueClick, HubCallback::bind(this, &Price::OnContinueClick));
}

void Price::OnMoneyUpdate(const std::any& payload) {
    currentMoney = Hub::payloadOf<int>(HubEvent::MoneyUpdate, payload);
}

// Paid relative to the hub's last announcement, which already holds everything earned in the level.
void Price::OnContinueClick(const std::any&) {
    if (coinPrice)
        Hub::emit(HubEvent::MoneyUpdate, Util::SaturatingAdd(value, currentMoney));
}

}  // namespace game
