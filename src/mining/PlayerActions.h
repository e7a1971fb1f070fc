#pragma once
// What the miner does besides walking and falling, the actions half of the miner: digging the exposed
// block under its feet or in front of it with the pickaxe, the pickaxe in its hand, the dynamite pack on
// its back and the throw of a stick, and the animation all of these play.
//
// It keeps only its own run-time state; the tuning, the rig and the scene are the miner's, passed in.

#include <string>
#include <vector>

#include "core/StateMachine.h"
#include "engine/math/Math.h"
#include "engine/scene/Refs.h"
#include "mining/AnimationState.h"
#include "mining/Dynamite.h"
#include "mining/DynamiteOrder.h"

namespace game {

class Block;
class Player;

class PlayerActions {
  public:
    // A bought stick takes this long to fly into its slot in the pack.
    static constexpr float kPackFlightDuration = 0.3f;

    // The exposed block to dig now: the one under the feet, else the one in front; nullptr for none.
    Block* CanDig(const Player& miner) const;
    void OnPickaxeHit(const Player& miner);
    // Digs once the miner has stood still long enough by `now` (last moved at `lastMoved`), else idles.
    void chooseAnimation(const Player& miner, float lastMoved, float now);
    void playAnimation(const Player& miner, AnimationState state) const;
    void setAnimation(AnimationState state) { animationState_.SetState(state); }
    void showRunning();

    void PutDynamiteToPack(const Player& miner, const eng::Vec3& fromPoint);
    void OnEquipPickaxe(const Player& miner, const std::string& itemId);

    // Orders during a throw or with an empty pack are dropped, not queued.
    void StartThrowingDynamite(const Player& miner, const DynamiteOrder& order);
    void OnThrowDynamite(const Player& miner);
    void OnThrowComplete();

    bool throwing() const { return throwing_; }
    AnimationState animationState() const { return animationState_.GetState(); }
    StateMachine<AnimationState>& animationStateMachine() { return animationState_; }
    const std::vector<eng::Ref<Dynamite>>& dynamitePackContent() const { return dynamitePackContent_; }
    Dynamite* dynamiteInHand() const { return dynamite_.get(); }

  private:
    Block* exposedBlockAlong(const Player& miner, const eng::Vec3& origin, const eng::Vec3& direction,
                             float length) const;
    static void faceTowards(const Player& miner, const eng::Vec3& point);

    bool throwing_ = false;
    std::vector<eng::Ref<Dynamite>> dynamitePackContent_;
    DynamiteOrder dynamiteOrder_;
    eng::Ref<Dynamite> dynamite_;
    StateMachine<AnimationState> animationState_{AnimationState::Idle};
};

}  // namespace game
