#include "shop/ShopUI.h"

#include <algorithm>

#include "core/Constants.h"
#include "core/Hub.h"
#include "core/Util.h"
#include "engine/platform/Log.h"
#include "engine/platform/NumberText.h"
#include "engine/scene/JsonFields.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/UIDocument.h"
#include "engine/ui/UITween.h"
#include "shop/ItemHandler.h"

namespace game {

namespace {

// A document without the elements the panel is made of is a content fault, reported like a broken file.
template <class T>
T& required(const eng::Element& under, const std::string& name, const std::string& where) {
    T* element = under.find<T>(name);
    if (!element)
        throw eng::ContentError("ShopUI: " + where + " has no element \"" + name +
                                "\" of the kind the panel needs");
    return *element;
}

}  // namespace

void ShopUI::start() {
    auto* document = getComponent<eng::UIDocument>();
    if (!document)
        throw eng::ContentError("ShopUI: node \"" + node().name() + "\" has no UIDocument");
    const eng::Element& root = document->root();
    const eng::Element& shopButtons = required<eng::Element>(root, "ShopButtons", "the UI document");
    auto catalogue = ItemHandler::Instance();
    if (!catalogue)
        throw eng::ContentError("ShopUI: no ItemHandler has started; its node must come before \"" +
                                node().name() + "\" in the scene");
    itemIds_ = catalogue->GetAllItems();

    std::vector<eng::Button*> buttons = buttonsUnder(shopButtons);
    size_t filled = fillableButtons(buttons.size(), itemIds_.size());
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (i < filled)
            fillButton(i, *buttons[i], *catalogue);
        else
            buttons[i]->setDisplay(eng::Display::None);  // a button with no item would do nothing
    }

    shop = &required<eng::Element>(root, "Shop", "the UI document");
    shop->setDisplay(eng::Display::None);
    Hub::on(HubEvent::ContinueClick, HubCallback::bind(this, &ShopUI::OnContinueClick));
}

std::vector<eng::Button*> ShopUI::buttonsUnder(const eng::Element& shopButtons) {
    std::vector<eng::Button*> buttons;
    for (size_t i = 0; i < shopButtons.childCount(); ++i)
        if (auto* button = shopButtons.child(i).as<eng::Button>())
            buttons.push_back(button);
    return buttons;
}

size_t ShopUI::fillableButtons(size_t buttons, size_t items) {
    if (buttons > kMaxButtons)
        eng::Log::error("ShopUI: " + std::to_string(buttons) +
                        " buttons under \"ShopButtons\", but the panel holds " + std::to_string(kMaxButtons) +
                        "; the others are hidden");
    size_t usable = std::min(buttons, kMaxButtons);
    if (items < usable)
        eng::Log::error("ShopUI: " + std::to_string(items) + " catalogue items for " +
                        std::to_string(usable) + " buttons; the buttons without an item are hidden");
    return std::min(usable, items);
}

void ShopUI::fillButton(size_t index, eng::Button& button, const ItemHandler& catalogue) {
    std::string where = "the shop button \"" + button.name() + "\"";
    buttonImages[index] = &required<eng::Element>(button, "Image", where);
    buttonTexts[index] = &required<eng::Label>(button, "Name", where);
    buttonPrices[index] = &required<eng::Label>(button, "Price", where);

    // The id comes from this catalogue's own list, so the look-up always finds an entry.
    const ItemData& item = *catalogue.GetItemData(itemIds_[index]);
    buttonImages[index]->setBackgroundImage(item.icon);
    buttonTexts[index]->setText(item.name);
    buttonPrices[index]->setText(PriceText(item.value));
    button.onClick(eng::Callback<>::guarded(this, [this, index] { ButtonClicked(index); }));
}

std::string ShopUI::PriceText(float value) {
    return eng::fixedText(value);
}

void ShopUI::ButtonClicked(size_t index) {
    Hub::emit(HubEvent::EquipPickaxe, itemIds_[index]);
    Hub::emit(HubEvent::PlayClicked);
    HideShop();
}

// The universe map opens after the continue button; this is the moment a later version may open the
// panel on top of it. For now the cue passes without effect.
void ShopUI::OnContinueClick(const std::any&) {
    startRoutine(Util::Schedule([] {}, Constants::UniverseTransitionDuration + kContinueCueExtraSeconds));
}

// A fade still running the other way is stopped first, so a late fade-out never hides a panel just shown.
void ShopUI::ShowShop() {
    fade_.kill();
    shop->setDisplay(eng::Display::Flex);
    fade_ = eng::UITween::opacity(scene().service<eng::Tweens>(), *this, *shop, 1.0f, kFadeSeconds);
}

void ShopUI::HideShop() {
    fade_.kill();
    fade_ = eng::UITween::opacity(scene().service<eng::Tweens>(), *this, *shop, 0.0f, kFadeSeconds);
    fade_.onComplete(eng::Callback<>::bind(this, &ShopUI::panelFadedOut));
}

void ShopUI::panelFadedOut() {
    shop->setDisplay(eng::Display::None);
}

}  // namespace game
