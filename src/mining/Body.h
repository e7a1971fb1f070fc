#pragma once
// The miner's body: it hands a stick over from the miner's hand to its flight.

#include "engine/scene/Component.h"
#include "engine/scene/Refs.h"
#include "mining/DynamiteOrder.h"

namespace game {

class Dynamite;

class Body : public eng::ComponentOf<Body> {
  public:
    static constexpr const char* kTypeName = "Body";

    eng::NodeRef dynamiteHand;

    void describe(eng::Fields& f) override { f.field("dynamiteHand", dynamiteHand); }

    // The stick leaves the miner's rig, so the miner's turns and falls no longer carry it, and flies to
    // the order's point.
    void ThrowDynamite(const DynamiteOrder& order, Dynamite& dynamite);
};

}  // namespace game
