#pragma once
// A collectable resource, the root of a resource template. It has no behaviour: the block that holds it
// pays `value` when it breaks, plays `destroyEffect` and hides `model`.

#include <cstdint>

#include "engine/render/ParticleSystem.h"
#include "engine/scene/Component.h"
#include "engine/scene/Refs.h"
#include "planet/ResourceType.h"

namespace game {

class Resource : public eng::ComponentOf<Resource> {
  public:
    static constexpr const char* kTypeName = "Resource";

    ResourceType resourceType = ResourceType::Gold;
    int32_t value = 10;
    eng::NodeRef model;
    eng::Ref<eng::ParticleSystem> destroyEffect;

    void describe(eng::Fields& f) override;
};

}  // namespace game
