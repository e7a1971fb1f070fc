#pragma once
// A drill fixed to a block. It bores for a time set by the block's strength and its own speed, then takes
// the block and itself away together. The block is removed outright, without its destroy sequence, so a
// drilled block pays nothing and shows no destroy effect; only a drilled core breaks as if dug, and sets
// off the core explosion, since a planet whose core vanished could never be won.

#include "engine/scene/Component.h"
#include "engine/scene/Refs.h"
#include "mining/DrillOrder.h"

namespace game {

class Drill : public eng::ComponentOf<Drill> {
  public:
    static constexpr const char* kTypeName = "Drill";

    // Health points per second; it only sets how long the drill takes. Must be positive.
    float damagePerSecond = 1.0f;
    // Turned to a random angle about its vertical axis, so that neighbouring drills do not look alike.
    eng::NodeRef model;

    void describe(eng::Fields& f) override;

    // Turns the model and schedules the end of the drill.
    void Init(const DrillOrder& order);

    // Seconds the drill takes on `block`: the block's full strength, however worn it already is.
    float drillTime(const Block& block) const;

  private:
    void finish(const eng::Ref<Block>& block);
};

}  // namespace game
