#pragma once
// The miner: the component on a pivot node at the planet's centre whose rotation places the miner on
// the sphere, with the body (a direct child of the pivot) at the miner's distance from the centre.
//
// It holds what designers set and answers the hubs; the work is done by its two halves, walking and
// falling in PlayerMovement, digging, the pickaxe and the dynamite in PlayerActions. The end of the
// miner's part in a level (the core explodes, a blast flings it away, the no-player mode removes it)
// stays here, since it unhooks the miner from both hubs.
//
// Drags arrive from the touch hub (HandleTouchMove walks one frame's worth), gravity runs in update().

#include <any>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/audio/SoundSource.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Layers.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Component.h"
#include "engine/scene/Refs.h"
#include "input/TouchData.h"
#include "mining/AnimationState.h"
#include "mining/Body.h"
#include "mining/Dynamite.h"
#include "mining/DynamiteOrder.h"
#include "mining/PlayerActions.h"
#include "mining/PlayerMovement.h"

namespace game {

class Block;

class Player : public eng::ComponentOf<Player> {
  public:
    static constexpr const char* kTypeName = "Player";

    // Real time since start-up, which the miner's short-lived flags compare against.
    float realTime() const;

    // Drags are taken this long after the start, or (without fast boot) once the camera has flown in.
    static constexpr float kFastBootTouchDelay = 0.15f;
    static constexpr float kUniverseTouchDelayFactor = 1.1f;

    static constexpr int kStartingSticks = 3;
    // Flung off the planet or levitating away, the body travels this far before it is hidden.
    static constexpr float kFlightDistance = 20.0f;
    // The tumble of a miner flung away takes this share of its flight.
    static constexpr float kTumbleShare = 0.25f;

    // The rig.
    eng::NodeRef body;
    eng::Ref<Body> bodyComponent;
    eng::Ref<eng::Collider> sideCapsuleCollider;

    // Walking.
    // Angular speed in degrees per second at full drag is moveSpeed / distance from the centre, so the
    // speed over the ground is moveSpeed * pi / 180 units per second wherever the miner walks.
    float moveSpeed = 10.0f;
    eng::NodeRef upperRay;
    eng::NodeRef lowerRay;
    float smoothStep = 0.05f;
    float idleStartDelay = 0.05f;

    // Falling.
    float groundedDistance = 0.05f;
    float fallAcceleration = 5.0f;
    float maxFallSpeed = 2.0f;
    float maxGroundedFallSpeed = 0.1f;
    float climbSpeed = 2.0f;
    std::vector<eng::NodeRef> fallRays;

    // Digging.
    float digDamage = 2.0f;
    float digStartDelay = 0.3f;
    float minimumMoveThreshold = 0.1f;
    eng::Ref<eng::ParticleSystem> digEffect;
    eng::NodeRef digRay;
    eng::NodeRef rightHand;
    float forwardDigDistance = 0.2f;

    // The model and what it carries.
    eng::Ref<eng::Animator> animator;
    eng::NodeRef dynamitePack;
    eng::NodeRef leftHand;
    // Without a stick template the miner carries no pack (rigs that only walk).
    eng::TemplateRef dynamiteTemplate;
    // Optional: heard on every pickaxe hit, and when the hit breaks the block.
    eng::Ref<eng::SoundSource> pickaxeHitSound;
    eng::Ref<eng::SoundSource> blockBreakSound;

    // The miner on the rig node `rig`; nullptr when there is none or it has gone (the no-player mode
    // removes it), so the overlay can ask without keeping the miner alive.
    static Player* on(const eng::NodeRef& rig);
    // The physics layer of the blocks, which the miner stands on, runs into and digs.
    static eng::LayerMask targetLayer();

    void describe(eng::Fields& f) override;
    void start() override;
    void update() override;

    // Touch hub listeners.
    void HandleTouchBegan(TouchData touch);
    void HandleTouchMove(TouchData touch);
    // Does nothing: the walk stops because no more drags come.
    void HandleTouchEnd(TouchData touch);

    // Walks one frame's worth: `amount` is the drag in screen widths (x right, y up), at most 1 long.
    void Move(eng::Vec2 amount);
    // One frame of gravity, climbing and landing.
    void Fall();
    // Steps up a low ledge at once, or starts a hop up a wall.
    void StepHandling();
    void Climb();
    bool IsGrounded();
    // Applies the candidate pivot rotation and body position, pushed out of the blocks the capsule
    // overlaps; true if the (longer) query capsule found any block.
    bool ResolvePosition(const eng::Quat& playerRotation, const eng::Vec3& bodyPosition,
                         const eng::Collider& capsuleCollider);
    static eng::Vec3 GetAverageOfVectors(const eng::Vec3& first, const eng::Vec3& second);

    // The exposed block to dig now: the one under the feet, else the one in front; nullptr for none.
    Block* CanDig();
    // Animation events, through the relay on the model.
    void OnPickaxeHit();
    void OnThrowDynamite();
    void OnThrowComplete();

    // A new stick flies from `fromPoint` (world) into the next slot of the pack.
    void PutDynamiteToPack(const eng::Vec3& fromPoint);
    // Hub listener of ThrowDynamite (a DynamiteOrder). Orders during a throw or with an empty pack are
    // dropped, not queued.
    void StartThrowingDynamite(const std::any& order);
    // Hub listener of CoreExplosionBegin: the miner dances and levitates away.
    void CoreExplosionBegin(const std::any&);
    void LevitateAway();
    // Ends the miner's part in the level: no more falling, walking or orders. Harmless to repeat.
    void End();
    // A blast flings the miner off the planet along `dir` (a unit vector), which fails the level.
    void ThrowAway(const eng::Vec3& dir, float speed);

    // Run-time state, for the camera, the actions and tests.
    float fallSpeed() const { return movement_.fallSpeed(); }
    float lastMoved() const { return movement_.lastMoved(); }
    bool gameEnded() const { return gameEnded_; }
    bool throwing() const { return actions_.throwing(); }
    bool dragMoved() const { return movement_.dragMoved(); }
    AnimationState animationState() const { return actions_.animationState(); }
    // The sticks in the pack, oldest first, and the one in hand.
    const std::vector<eng::Ref<Dynamite>>& dynamitePackContent() const {
        return actions_.dynamitePackContent();
    }
    Dynamite* dynamiteInHand() const { return actions_.dynamiteInHand(); }

    // The body's forward and down in the world, along which both halves cast their rays.
    eng::Vec3 bodyForward() const;
    eng::Vec3 bodyDown() const;

  private:
    float touchListenerDelay() const;
    void registerTouchListeners();
    void unregisterTouchListeners();
    void playAnimation(AnimationState state);

    void OnBuy(const std::any& order);
    void OnEquipPickaxe(const std::any& itemId);
    void OnNoPlayer(const std::any&);
    void hideBody();

    PlayerMovement movement_;
    PlayerActions actions_;
    bool gameEnded_ = false;
    // Once the core explodes the level is won; a blast that catches the miner then must not fail it.
    bool coreExploded_ = false;
};

}  // namespace game
