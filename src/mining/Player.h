#pragma once
// The miner. It is moved without a physics simulation: the component sits on a pivot node at the
// planet's centre whose rotation places the miner on the sphere, and the body (a direct child of the
// pivot) stands on the pivot's up axis at the miner's distance from the centre. Walking turns the pivot,
// falling and climbing change the body's height, and a capsule query pushes the miner out of any block
// it would run into, splitting the push into a turn of the pivot and a change of height.
//
// Movement is driven from two places: drags arrive from the touch hub (HandleTouchMove walks one frame's
// worth), gravity runs in update(). The miner's actions (digging, the dynamite pack, throwing, the end of
// a level) share this class and its state.

#include <any>
#include <vector>

#include "core/StateMachine.h"
#include "engine/anim/Animator.h"
#include "engine/audio/SoundSource.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Component.h"
#include "engine/scene/Refs.h"
#include "input/TouchData.h"
#include "mining/AnimationState.h"
#include "mining/Body.h"
#include "mining/Dynamite.h"
#include "mining/DynamiteOrder.h"

namespace game {

class Block;

class Player : public eng::ComponentOf<Player> {
  public:
    static constexpr const char* kTypeName = "Player";

    // A touch that stays within this many pixels of where it began may still be a tap.
    static constexpr float kTapSlopPixels = 4.0f;
    // A drag this long (in screen widths) walks at full speed.
    static constexpr float kFullSpeedDrag = 0.1f;
    // Drags are taken this long after the start, or (without fast boot) once the camera has flown in.
    static constexpr float kFastBootTouchDelay = 0.15f;
    static constexpr float kUniverseTouchDelayFactor = 1.1f;
    // A push out of the blocks deeper than this is worth a diagnostic line.
    static constexpr float kLoggedFixDepth = 1.0f;

    // A bought stick takes this long to fly into its slot in the pack.
    static constexpr float kPackFlightDuration = 0.3f;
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

    void describe(eng::Fields& f) override;
    void start() override;
    void update() override;

    // Touch hub listeners.
    void HandleTouchBegan(TouchData touch);
    void HandleTouchMove(TouchData touch);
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
    float fallSpeed() const { return fallSpeed_; }
    float lastMoved() const { return lastMoved_; }
    bool gameEnded() const { return gameEnded_; }
    bool throwing() const { return throwing_; }
    bool dragMoved() const { return moved_; }
    AnimationState animationState() const { return animationState_.GetState(); }
    // The sticks in the pack, oldest first, and the one in hand.
    const std::vector<eng::Ref<Dynamite>>& dynamitePackContent() const { return dynamitePackContent_; }
    Dynamite* dynamiteInHand() const { return dynamite_.get(); }

  private:
    float touchListenerDelay() const;
    void registerTouchListeners();
    void unregisterTouchListeners();
    // The idle and dig choice of the actions runs here, after gravity, while no throw is under way.
    void chooseAnimation();
    void playAnimation(AnimationState state);

    void OnBuy(const std::any& order);
    void OnEquipPickaxe(const std::any& itemId);
    void OnNoPlayer(const std::any&);
    void faceTowards(const eng::Vec3& point);
    void hideBody();
    Block* exposedBlockAlong(const eng::Vec3& origin, const eng::Vec3& direction, float length);

    eng::Vec3 bodyForward() const;
    eng::Vec3 bodyDown() const;
    bool castTarget(const eng::Vec3& origin, const eng::Vec3& direction, float length);
    float realTime() const;
    float deltaTime() const;

    float fallSpeed_ = 0.0f;
    float lastMoved_ = 0.0f;
    bool gameEnded_ = false;
    bool throwing_ = false;
    // Once the core explodes the level is won; a blast that catches the miner then must not fail it.
    bool coreExploded_ = false;
    std::vector<eng::Ref<Dynamite>> dynamitePackContent_;
    DynamiteOrder dynamiteOrder_;
    eng::Ref<Dynamite> dynamite_;
    StateMachine<AnimationState> animationState_{AnimationState::Idle};
    bool moved_ = false;
};

}  // namespace game
