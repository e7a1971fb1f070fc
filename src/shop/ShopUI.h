#pragma once
// The pickaxe shop panel: a screen of the UI document on this node with one button per catalogue item,
// each showing the item's icon, name and price. Pressing a button equips that pickaxe and starts play.
// The panel is built when it starts and stays hidden; nothing in the game opens it yet.
//
// The document needs an element "Shop" (the panel) and, under it, an element "ShopButtons" whose button
// children each hold an element "Image" and the labels "Name" and "Price":
//   <Element name="Shop">
//     <Element name="ShopButtons">
//       <Button name="Item0"><Image name="Image"/><Label name="Name"/><Label name="Price"/></Button>
//       ...
// Buttons are filled in document order from the catalogue's order (ItemHandler, which must start first).
// At most three are filled; a button beyond the third, or beyond the last item, is hidden, with an error
// line in the log, since it would have nothing to sell.

#include <any>
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/tween/TweenHandle.h"

namespace eng {
class Button;
class Element;
class Label;
}  // namespace eng

namespace game {

class ItemHandler;

class ShopUI : public eng::ComponentOf<ShopUI> {
  public:
    static constexpr const char* kTypeName = "ShopUI";

    static constexpr size_t kMaxButtons = 3;
    static constexpr float kFadeSeconds = 0.3f;
    // How long after the continue button the panel's cue comes: once the universe map has opened.
    static constexpr float kContinueCueExtraSeconds = 0.5f;

    ShopUI() = default;
    // Nothing to copy but the component itself: the copy finds its own elements when it starts.
    ShopUI(const ShopUI& other) : eng::ComponentOf<ShopUI>(other) {}

    void start() override;

    // A price as the panel shows it: the shortest decimal that reads back as `value`, with no decimal
    // point for a whole number (100 -> "100", 2.5 -> "2.5").
    static std::string PriceText(float value);

  private:
    static std::vector<eng::Button*> buttonsUnder(const eng::Element& shopButtons);
    // How many buttons the panel fills; logs an error for a document or catalogue that does not fit.
    static size_t fillableButtons(size_t buttons, size_t items);
    void fillButton(size_t index, eng::Button& button, const ItemHandler& catalogue);
    void ButtonClicked(size_t index);
    void OnContinueClick(const std::any& payload);
    void ShowShop();
    void HideShop();
    void panelFadedOut();

    std::array<eng::Element*, kMaxButtons> buttonImages{};
    std::array<eng::Label*, kMaxButtons> buttonTexts{};
    std::array<eng::Label*, kMaxButtons> buttonPrices{};
    eng::Element* shop = nullptr;

    std::vector<std::string> itemIds_;
    eng::TweenHandle fade_;
};

}  // namespace game
