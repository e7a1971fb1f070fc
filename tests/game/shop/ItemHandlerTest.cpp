/*
 * Checks the shop's catalogue and the items it describes. The first two tests build small
 * catalogues through ShopFixture and step once before looking anything up, because the shared
 * instance appears only with that step. The Item test drives a small node tree by hand and
 * compares world poses after each step. The last one loads a real scene instead, so it covers the
 * shipped data: ids, templates, icon files and the names on the panel's buttons.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/Log.h"
#include "engine/scene/Content.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "game/ShopFixture.h"
#include "shop/Item.h"

namespace game {
namespace {

// Changing the returned vector, by adding an id and overwriting another, must leave a second
// call's result as it was, so callers may edit their list freely.
TEST(ItemHandler, ListsTheIdsInOrderAsACopyOnceStarted) {
    ShopFixture shop;
    ItemHandler& catalogue =
        shop.addCatalogue({catalogueItem("wood", "Wood", 100.0f), catalogueItem("iron", "Iron", 500.0f)});
    // Adding the component is not enough to publish the catalogue: the instance is still null here
    // and is set by the first step.
    EXPECT_EQ(ItemHandler::Instance(), nullptr);
    shop.step();
    EXPECT_EQ(ItemHandler::Instance().get(), &catalogue);

    std::vector<std::string> ids = catalogue.GetAllItems();
    EXPECT_EQ(ids, (std::vector<std::string>{"wood", "iron"}));
    ids.push_back("gold");
    ids[0] = "changed";
    EXPECT_EQ(catalogue.GetAllItems(), (std::vector<std::string>{"wood", "iron"}));
}

// Only an exact match counts: another case, a trailing space or an empty id gives a null pointer.
// Of the two "iron" entries the earlier one wins, so the 900 item cannot be reached by its id.
TEST(ItemHandler, LooksItemsUpByExactIdAndTakesTheFirstOfTwins) {
    ShopFixture shop;
    ItemHandler& catalogue =
        shop.addCatalogue({catalogueItem("wood", "Wood", 100.0f), catalogueItem("iron", "Iron", 500.0f),
                           catalogueItem("iron", "Second iron", 900.0f)});
    shop.step();
    struct Case {
        const char* id;
        const char* name;  // nullptr: not found
    } cases[] = {{"wood", "Wood"}, {"iron", "Iron"}, {"Iron", nullptr}, {"iron ", nullptr}, {"", nullptr}};
    for (const Case& c : cases) {
        const ItemData* item = catalogue.GetItemData(c.id);
        if (c.name) {
            ASSERT_NE(item, nullptr) << c.id;
            EXPECT_EQ(item->name, c.name);
        } else {
            EXPECT_EQ(item, nullptr) << c.id;
        }
    }
}

// With a slot the item copies the slot's world pose every frame wherever it hangs; without one it keeps
// its place under its parent, so a pickaxe in a hand moves with the hand.
TEST(Item, FollowsItsSlotOrElseItsParent) {
    ShopFixture shop;
    eng::Scene& scene = shop.scene();
    auto arm = scene.createNode("Arm");
    arm->setLocalPose({1.0f, 2.0f, 3.0f}, eng::euler(0.0f, 90.0f, 0.0f));
    auto hand = scene.createNode("Hand", arm.get());
    hand->setLocalPosition({0.0f, 0.5f, 0.0f});
    auto pickaxe = scene.createNode("Pickaxe", hand.get());
    pickaxe->setLocalPosition({0.0f, 0.1f, 0.0f});
    Item& item = pickaxe->addComponent<Item>();
    auto slot = scene.createNode("Slot");
    slot->setPose({-4.0f, 1.0f, 0.5f}, eng::euler(30.0f, 0.0f, 45.0f));

    shop.step();
    // Moving the grandparent shows that the item keeps its local offset of 0.1 along the hand's y
    // axis, two levels down.
    arm->setPosition({0.0f, 0.0f, 0.0f});
    shop.step();
    EXPECT_NEAR(glm::distance(pickaxe->position(), hand->transformPoint({0.0f, 0.1f, 0.0f})), 0.0f, 1e-5f);

    item.SetItemSlot(slot);
    shop.step();
    EXPECT_NEAR(glm::distance(pickaxe->position(), slot->position()), 0.0f, 1e-5f);
    // A quaternion and its negative describe the same rotation, so the absolute dot product is
    // compared with 1.
    EXPECT_NEAR(std::abs(glm::dot(pickaxe->rotation(), slot->rotation())), 1.0f, 1e-5f);

    slot->setPose({2.0f, 2.0f, 2.0f}, eng::euler(0.0f, 10.0f, 0.0f));
    // The arm moves in the same frame as the slot, so an item still bound to its parent would end
    // up away from the slot.
    arm->setPosition({5.0f, 5.0f, 5.0f});
    shop.step();
    EXPECT_NEAR(glm::distance(pickaxe->position(), slot->position()), 0.0f, 1e-5f);
    EXPECT_NEAR(std::abs(glm::dot(pickaxe->rotation(), slot->rotation())), 1.0f, 1e-5f);
}

// The game's own catalogue (as the showcase scene sets it up): three pickaxes whose templates carry an
// Item at the root, whose icons exist, and which fill the real shop panel without complaint.
TEST(ItemHandler, TheGamesPickaxesAreCompleteAndFillTheShopPanel) {
    eng::TestEngine t(1.0 / 60.0, gameComponentRegistry());
    t.engine().loadSceneNow("ShopPanelShowcase");
    t.step();
    auto catalogue = ItemHandler::Instance();
    ASSERT_NE(catalogue, nullptr);
    // An assertion that stops the test, since the loop over the buttons below indexes the first
    // three entries.
    ASSERT_EQ(catalogue->itemData.size(), 3u);
    std::set<std::string> ids;
    for (const ItemData& item : catalogue->itemData) {
        SCOPED_TRACE(item.id);
        ids.insert(item.id);
        ASSERT_TRUE(item.itemTemplate);
        EXPECT_NE(item.itemTemplate.root()->getComponent<Item>(), nullptr);
        EXPECT_TRUE(std::filesystem::exists(t.engine().content().file(item.icon)));
        EXPECT_FALSE(item.name.empty());
    }
    // The set drops duplicates, so three entries left means that no two pickaxes share an id.
    EXPECT_EQ(ids.size(), 3u);

    auto* panel = t.scene().find("ShopPanel")->getComponent<eng::UIDocument>();
    const eng::Element& buttons = *panel->root().query("ShopButtons");
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(buttons.child(i).find<eng::Label>("Name")->text(), catalogue->itemData[i].name);
    for (const eng::LogLine& line : eng::Log::lines())
        EXPECT_NE(line.level, eng::LogLevel::Error) << line.text;
}

}  // namespace
}  // namespace game
