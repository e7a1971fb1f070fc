#pragma once
// Walking and falling: the movement half of the miner. There is no physics simulation: the miner's pivot
// sits at the planet's centre and its rotation places the miner on the sphere, while the body (a direct
// child of the pivot) stands on the pivot's up axis at the miner's distance from the centre. Walking
// turns the pivot, falling and climbing change the body's height, and a capsule query pushes the miner
// out of any block it would run into, splitting the push into a turn of the pivot and a change of height.
//
// It keeps only its own run-time state; the tuning, the rig and the scene are the miner's, passed in.

#include <optional>

#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "input/TouchData.h"

namespace game {

class Player;

class PlayerMovement {
  public:
    // A touch that stays within this many pixels of where it began may still be a tap.
    static constexpr float kTapSlopPixels = 4.0f;
    // A drag this long (in screen widths) walks at full speed.
    static constexpr float kFullSpeedDrag = 0.1f;
    // A push out of the blocks deeper than this is worth a diagnostic line.
    static constexpr float kLoggedFixDepth = 1.0f;

    void HandleTouchBegan();
    // The drag's walk for this frame, at most 1 long; nothing while it may still be a tap.
    std::optional<eng::Vec2> dragWalk(const TouchData& touch);

    // Walks one frame's worth: `amount` is the drag in screen widths (x right, y up), at most 1 long.
    // False when the drag is too short to walk.
    bool Move(const Player& miner, eng::Vec2 amount);
    // One frame of gravity, climbing and landing.
    void Fall(const Player& miner);
    void StepHandling(const Player& miner);
    void Climb(const Player& miner);
    bool IsGrounded(const Player& miner) const;
    bool ResolvePosition(const Player& miner, const eng::Quat& playerRotation, const eng::Vec3& bodyPosition,
                         const eng::Collider& capsuleCollider) const;
    static eng::Vec3 GetAverageOfVectors(const eng::Vec3& first, const eng::Vec3& second);

    float fallSpeed() const { return fallSpeed_; }
    float lastMoved() const { return lastMoved_; }
    bool dragMoved() const { return moved_; }

  private:
    static bool castTarget(const Player& miner, const eng::Vec3& origin, const eng::Vec3& direction,
                           float length);

    float fallSpeed_ = 0.0f;
    float lastMoved_ = 0.0f;
    bool moved_ = false;
};

}  // namespace game
