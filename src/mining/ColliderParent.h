#pragma once
// Names the object a physics shape belongs to, for designers who lay shapes out away from their owner.

#include "engine/scene/Component.h"
#include "engine/scene/Refs.h"

namespace game {

class ColliderParent : public eng::ComponentOf<ColliderParent> {
  public:
    static constexpr const char* kTypeName = "ColliderParent";

    eng::NodeRef parent;

    void describe(eng::Fields& f) override { f.field("parent", parent); }
};

}  // namespace game
