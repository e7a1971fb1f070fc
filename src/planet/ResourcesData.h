#pragma once
// The template that the resource placer clones for one kind of resource.

#include "engine/scene/Fields.h"
#include "engine/scene/Refs.h"
#include "planet/ResourceType.h"

namespace game {

struct ResourcesData {
    ResourceType type = ResourceType::Gold;
    // Its root carries a Resource.
    eng::TemplateRef resourceTemplate;

    void describe(eng::Fields& f) {
        f.field("type", type);
        f.field("resourceTemplate", resourceTemplate);
    }
};

}  // namespace game
