#pragma once
// Sits on the miner's animated model and relays the events of its clips (the pickaxe's impact, the
// release and the end of a throw) to the miner, whose component lives higher up on the rig.

#include "engine/anim/AnimationEventReceiver.h"
#include "engine/scene/Component.h"
#include "engine/scene/Refs.h"

namespace game {

class AnimationEventProxy : public eng::ComponentOf<AnimationEventProxy>, public eng::AnimationEventReceiver {
  public:
    static constexpr const char* kTypeName = "AnimationEventProxy";

    // The node that carries the Player.
    eng::NodeRef target;

    void describe(eng::Fields& f) override { f.field("target", target); }
    void onAnimationEvent(const eng::AnimationEvent& event) override;

    void OnPickaxeHit();
    void OnThrowComplete();
    void OnThrowDynamite();
};

}  // namespace game
