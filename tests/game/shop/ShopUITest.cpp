/*
 * Checks how the shop panel is filled from the catalogue and how it reacts to a press. ShopFixture
 * supplies a catalogue, a panel document and an event recorder, and the first step joins them: it
 * fills the buttons, hides the panel and reports mismatches. Tests therefore add their parts
 * before stepping and inspect the elements afterwards. A surplus of buttons is logged and hidden,
 * while a missing catalogue or element throws.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/Log.h"
#include "engine/scene/JsonFields.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "game/ShopFixture.h"

namespace game {
namespace {

// The middle price has a fraction, so that one fill covers both whole and decimal price texts.
std::vector<ItemData> threePickaxes() {
    return {catalogueItem("wood", "Wood", 100.0f), catalogueItem("iron", "Iron", 250.5f),
            catalogueItem("crystal", "Crystal", 1500.0f)};
}

eng::Button& button(eng::UIDocument& panel, const std::string& name) {
    auto* found = panel.root().find<eng::Button>(name);
    EXPECT_NE(found, nullptr) << name;
    return *found;
}

std::string labelText(eng::Button& b, const char* name) {
    return b.find<eng::Label>(name)->text();
}

// Looks for any line at error level, whatever its text, so a test can demand a quiet log.
bool loggedError() {
    for (const eng::LogLine& line : eng::Log::lines())
        if (line.level == eng::LogLevel::Error)
            return true;
    return false;
}

TEST(ShopUI, FillsTheButtonsInCatalogueOrderAndStartsHidden) {
    ShopFixture shop;
    shop.addCatalogue(threePickaxes());
    eng::UIDocument& panel = shop.addPanel("ui/ThreeButtons.xml");
    shop.step();

    struct Expected {
        const char* button;
        const char* icon;
        const char* name;
        const char* price;
    } expected[] = {{"Button0", "textures/items/wood.png", "Wood", "100"},
                    {"Button1", "textures/items/iron.png", "Iron", "250.5"},
                    {"Button2", "textures/items/crystal.png", "Crystal", "1500"}};
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.button);
        eng::Button& b = button(panel, e.button);
        EXPECT_EQ(b.find<eng::Element>("Image")->backgroundImage(), e.icon);
        EXPECT_EQ(labelText(b, "Name"), e.name);
        EXPECT_EQ(labelText(b, "Price"), e.price);
        // A filled button is itself displayed; it is the enclosing "Shop" element that keeps the
        // whole panel out of sight at the start.
        EXPECT_EQ(b.display(), eng::Display::Flex);
    }
    EXPECT_EQ(panel.root().query("Shop")->display(), eng::Display::None);
    EXPECT_FALSE(loggedError());
}

// The text is the short decimal that a reader expects, not the float's full expansion: 0.1f gives
// "0.1" although the stored value is slightly larger. Large values are written out, without an
// exponent.
TEST(ShopUI, PricesShowAsShortDecimalsWithoutAPointForWholeValues) {
    struct Case {
        float value;
        const char* text;
    } cases[] = {{100.0f, "100"},   {0.0f, "0"},   {2.5f, "2.5"},          {0.1f, "0.1"},
                 {12.75f, "12.75"}, {-5.0f, "-5"}, {1500000.0f, "1500000"}};
    for (const Case& c : cases)
        EXPECT_EQ(ShopUI::PriceText(c.value), c.text) << c.value;
}

// The panel is never opened by the game; the test opens it as the end of a fade-in would leave it.
TEST(ShopUI, PressingAButtonEquipsThenStartsPlayAndFadesThePanelOut) {
    ShopFixture shop;
    shop.addCatalogue(threePickaxes());
    eng::UIDocument& panel = shop.addPanel("ui/ThreeButtons.xml");
    ShopEventRecorder& recorder = shop.addRecorder();
    shop.step();
    eng::Element& shopPanel = *panel.root().query("Shop");
    // This has to follow the first step, which hides the panel; opened earlier, it would be closed
    // again.
    shopPanel.setDisplay(eng::Display::Flex);

    button(panel, "Button1").click();
    // No step lies between the click and this check, so both events are sent during the click
    // itself, the equip before the start of play.
    EXPECT_EQ(recorder.heard, (std::vector<std::string>{"EquipPickaxe iron", "PlayClicked"}));

    // Each step is 0.0625 s, so the 0.3 s fade is still running after four steps and ends within
    // the fifth.
    shop.step(2);  // 0.125 s of 0.3
    EXPECT_GT(shopPanel.opacity(), 0.0f);
    EXPECT_LT(shopPanel.opacity(), 1.0f);
    shop.step(2);  // 0.25 s
    // The panel must stay displayed until the fade ends, or the rest of it would not be seen.
    EXPECT_EQ(shopPanel.display(), eng::Display::Flex);
    shop.step();  // 0.3125 s: the fade is over
    EXPECT_FLOAT_EQ(shopPanel.opacity(), 0.0f);
    EXPECT_EQ(shopPanel.display(), eng::Display::None);
}

// More buttons than the panel holds, or fewer items than buttons: the panel is built from what there is
// and the rest is hidden, with one error line each.
TEST(ShopUI, FillsOnlyWhatTheDocumentAndTheCatalogueBothHave) {
    struct Case {
        const char* document;
        size_t items;
        std::vector<std::string> filled;
        std::vector<std::string> hidden;
        const char* error;  // the whole line; nullptr: none
    } cases[] = {
        {"ui/ThreeButtons.xml", 3, {"Button0", "Button1", "Button2"}, {}, nullptr},
        {"ui/ThreeButtons.xml",
         2,
         {"Button0", "Button1"},
         {"Button2"},
         "ShopUI: 2 catalogue items for 3 buttons; the buttons without an item are hidden"},
        {"ui/ThreeButtons.xml",
         0,
         {},
         {"Button0", "Button1", "Button2"},
         "ShopUI: 0 catalogue items for 3 buttons; the buttons without an item are hidden"},
        // Its second child is a plain element, which is not a button and takes no item.
        {"ui/FourButtons.xml",
         4,
         {"Button0", "Button1", "Button2"},
         {"Button3"},
         "ShopUI: 4 buttons under \"ShopButtons\", but the panel holds 3; the others are hidden"},
    };
    std::vector<ItemData> catalogue = threePickaxes();
    // A fourth item lets the four-button case run without a shortage of items, so the panel's
    // limit of three is the only cause of its error.
    catalogue.push_back(catalogueItem("gold", "Gold", 9.0f));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.document) + " with " + std::to_string(c.items) + " items");
        ShopFixture shop;
        // Each case takes the first items of the same list, so a filled button can be checked
        // against the item at its own index.
        shop.addCatalogue(std::vector<ItemData>(catalogue.begin(), catalogue.begin() + c.items));
        eng::UIDocument& panel = shop.addPanel(c.document);
        shop.step();
        for (size_t i = 0; i < c.filled.size(); ++i) {
            eng::Button& b = button(panel, c.filled[i]);
            // Items are counted by button and not by child: the plain element in the four-button
            // document uses up no item, and Button1 still shows the second one.
            EXPECT_EQ(labelText(b, "Name"), catalogue[i].name);
            // Exactly one handler means that a press acts once; a hidden button must have none, so
            // that clicking it by code does nothing.
            EXPECT_EQ(b.handlerCount(), 1u);
        }
        for (const std::string& name : c.hidden) {
            eng::Button& b = button(panel, name);
            EXPECT_EQ(b.display(), eng::Display::None) << name;
            EXPECT_EQ(b.handlerCount(), 0u) << name;
        }
        if (c.error)
            EXPECT_TRUE(eng::Log::contains(c.error, eng::LogLevel::Error)) << c.error;
        else
            EXPECT_FALSE(loggedError());
    }
}

// Both faults surface on the first step and not when the panel is added. Unlike a mere shortage of
// items, they leave nothing to build the panel from, so a ContentError is thrown instead of a line
// being logged.
TEST(ShopUI, AMissingCatalogueOrPanelElementIsAContentError) {
    {
        ShopFixture shop;
        shop.addPanel("ui/ThreeButtons.xml");
        EXPECT_THROW(shop.step(), eng::ContentError);
    }
    {
        ShopFixture shop;
        shop.addCatalogue(threePickaxes());
        shop.addPanel("ui/NoShop.xml");
        EXPECT_THROW(shop.step(), eng::ContentError);
    }
}

}  // namespace
}  // namespace game
