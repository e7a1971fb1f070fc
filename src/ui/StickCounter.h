#pragma once
// The overlay's count of the sticks of dynamite left in the miner's pack, beside the coins: what a tap
// can still throw, and a nudge towards the shop when it reaches 0. In drill mode and without a miner
// (the saucer throws as often as it is asked) there is no pack to count, and the panel goes away.
//
// It drives "StickPanel" and its label "StickLabel" in the UI document on its own node.

#include <any>

#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Refs.h"

namespace eng {
class Element;
class Label;
}  // namespace eng

namespace game {

class StickCounter : public eng::ComponentOf<StickCounter> {
  public:
    static constexpr const char* kTypeName = "StickCounter";

    // The miner's rig (the node with the Player).
    eng::NodeRef player;
    eng::Vec4 countColor{1.0f};
    eng::Vec4 emptyColor{1.0f, 0.42f, 0.35f, 1.0f};

    void describe(eng::Fields& f) override;
    void start() override;
    void update() override;

  private:
    // -1 when there is no pack.
    int sticksInPack() const;
    void show(int sticks);
    void OnLevelEnded(const std::any&);

    eng::Element* stickPanel = nullptr;
    eng::Label* stickLabel = nullptr;
    int shown = -2;
    bool levelOver = false;
};

}  // namespace game
