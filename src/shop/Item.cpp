/*
 * Copies the slot's world pose onto this node each update.
 */
#include "shop/Item.h"

#include "engine/scene/Node.h"

namespace game {

void Item::update() {
    if (eng::Node* slot = itemSlot.get())
        node().setPose(slot->position(), slot->rotation());
}

}  // namespace game
