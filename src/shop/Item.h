#pragma once
// The root of an item's model (a pickaxe template). With a slot set, the item sticks to that node's
// world pose every frame, wherever the item itself hangs in the tree; without one it simply moves
// with its parent, which is how a pickaxe put into the miner's hand follows the hand.

#include "engine/scene/Component.h"
#include "engine/scene/Refs.h"

namespace game {

class Item : public eng::ComponentOf<Item> {
  public:
    static constexpr const char* kTypeName = "Item";

    eng::NodeRef itemSlot;

    void describe(eng::Fields& f) override { f.field("itemSlot", itemSlot); }
    void update() override;

    void SetItemSlot(eng::NodeRef slot) { itemSlot = std::move(slot); }
};

}  // namespace game
