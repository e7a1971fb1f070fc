/*
 * Publishes the catalogue through a weak pointer on start and answers look-ups by id from the
 * designer's entries.
 */
#include "shop/ItemHandler.h"

namespace game {

std::weak_ptr<ItemHandler> ItemHandler::instance_;

std::shared_ptr<ItemHandler> ItemHandler::Instance() {
    return instance_.lock();
}

ItemHandler::ItemHandler(const ItemHandler& other)
    : eng::ComponentOf<ItemHandler>(other), itemData(other.itemData) {}

void ItemHandler::start() {
    // Weak, so the static never keeps a catalogue alive; a later start replaces it.
    instance_ = std::static_pointer_cast<ItemHandler>(shared_from_this());
    for (const ItemData& item : itemData)
        allItems.push_back(item.id);
}

std::vector<std::string> ItemHandler::GetAllItems() const {
    return allItems;
}

const ItemData* ItemHandler::GetItemData(const std::string& id) const {
    // With duplicate ids, both stay listed but each resolves to the earlier entry.
    for (const ItemData& item : itemData)
        if (item.id == id)
            return &item;
    return nullptr;
}

}  // namespace game
