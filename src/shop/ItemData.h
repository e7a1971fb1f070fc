#pragma once
// One entry of the pickaxe catalogue, as a designer writes it inside the ItemHandler:
//   { "id": "iron_pickaxe", "name": "Iron Pickaxe", "value": 500,
//     "icon": "textures/items/iron_pickaxe.png", "itemTemplate": "items/IronPickaxe" }

#include <string>

#include "engine/scene/Fields.h"
#include "engine/scene/Refs.h"

namespace game {

struct ItemData {
    std::string id;    // looked up exactly, case and all
    std::string name;  // shown on the shop panel
    float value = 0.0f;
    std::string icon;               // content path of the picture on the panel
    eng::TemplateRef itemTemplate;  // root carries an Item; cloned into the miner's hand

    void describe(eng::Fields& f) {
        f.field("id", id);
        f.field("name", name);
        f.field("value", value);
        f.field("icon", icon);
        f.field("itemTemplate", itemTemplate);
    }
};

}  // namespace game
