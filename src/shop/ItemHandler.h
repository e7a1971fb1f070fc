#pragma once
// The pickaxe catalogue of a scene: the items the miner can hold, in the order the shop panel shows
// them. The panel and the miner read it through Instance(), so its node must come before theirs in the
// scene file (components start in file order).

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "shop/ItemData.h"

namespace game {

class ItemHandler : public eng::ComponentOf<ItemHandler> {
  public:
    static constexpr const char* kTypeName = "ItemHandler";

    std::vector<ItemData> itemData;

    // The catalogue that started last; empty before that and once its scene is gone.
    static std::shared_ptr<ItemHandler> Instance();

    ItemHandler() = default;
    // Copies the designer's entries; the copy builds its own lists when it starts.
    ItemHandler(const ItemHandler& other);

    void describe(eng::Fields& f) override { f.field("itemData", itemData); }
    void start() override;

    // A copy, so callers cannot change the catalogue through it.
    std::vector<std::string> GetAllItems() const;
    // The first entry with exactly this id; nullptr when there is none. Valid while the catalogue lives.
    const ItemData* GetItemData(const std::string& id) const;

  private:
    static std::weak_ptr<ItemHandler> instance_;

    std::vector<std::string> allItems;
    // Kept for a later "owned pickaxes" feature; nothing fills it yet.
    std::vector<std::string> ownedItems;
};

}  // namespace game
