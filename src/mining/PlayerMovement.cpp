#include "mining/PlayerMovement.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "mining/Player.h"

namespace game {

namespace {

constexpr int kMoveAttempts = 3;
constexpr int kFallAttempts = 3;
// Step rays reach this far beyond the capsule's radius.
constexpr float kStepRayReach = 0.1f;
// Keeps the push's length above zero, so a touching block still sets the body back on its axis.
constexpr float kMinimumFixDepth = 0.00001f;

// Opposite pushes cancel out; their average has no direction rather than an undefined one.
eng::Vec3 normalizedOrZero(const eng::Vec3& v) {
    float length = glm::length(v);
    return length > 1e-5f ? v / length : eng::Vec3(0.0f);
}

std::string describeFix(const eng::Vec3& fix, size_t shapes) {
    char text[128];
    std::snprintf(text, sizeof text, "fix: (%.2f, %.2f, %.2f) len: %zu", fix.x, fix.y, fix.z, shapes);
    return text;
}

float deltaTime(const Player& miner) {
    return miner.engine().clock().deltaTime();
}

}  // namespace

void PlayerMovement::HandleTouchBegan() {
    moved_ = false;
}

std::optional<eng::Vec2> PlayerMovement::dragWalk(const TouchData& touch) {
    if (!moved_ && glm::distance(touch.startPosition, touch.currentPosition) <= kTapSlopPixels)
        return std::nullopt;
    // Once past the tap slop the whole drag walks, even if it comes back to where it began.
    moved_ = true;
    eng::Vec2 drag = touch.relativeTotalDelta;
    float length = glm::length(drag);
    eng::Vec2 direction = length > 0.0f ? drag / length : eng::Vec2(0.0f);
    float speed = std::min(1.0f, length / kFullSpeedDrag);
    return direction * speed;
}

bool PlayerMovement::Move(const Player& miner, eng::Vec2 amount) {
    if (glm::length(amount) < miner.minimumMoveThreshold)
        return false;
    lastMoved_ = miner.realTime();

    eng::Node& body = *miner.body;
    float distance = glm::length(body.position());
    float k = miner.moveSpeed / distance;
    float dt = deltaTime(miner);
    // Turning the pivot about its own x and z axes carries the body (on its y axis) towards +z and +x.
    eng::Quat turn = eng::euler(amount.y * k * dt, 0.0f, -(amount.x * k * dt));
    eng::Quat candidate = miner.node().rotation() * turn;

    for (int attempt = 0; attempt < kMoveAttempts; ++attempt) {
        StepHandling(miner);
        if (ResolvePosition(miner, candidate, body.localPosition(), *miner.sideCapsuleCollider))
            break;
    }

    // Faces (amount.x, 0, amount.y) in the pivot's frame.
    eng::Quat look = eng::lookRotation(eng::Vec3(amount.y, 0.0f, -amount.x), eng::kUp);
    body.setLocalRotation(look * eng::angleAxis(-90.0f, eng::kUp));
    return true;
}

void PlayerMovement::StepHandling(const Player& miner) {
    const eng::Collider& capsule = *miner.sideCapsuleCollider;
    float reach = capsule.radius + kStepRayReach;
    eng::Vec3 forward = miner.bodyForward();
    if (!castTarget(miner, miner.lowerRay->position(), forward, reach))
        return;
    if (castTarget(miner, miner.upperRay->position(), forward, reach)) {
        Climb(miner);  // a wall: hop, and let Fall carry the hop out
        return;
    }
    eng::Vec3 raised = miner.body->localPosition();
    raised.y += miner.smoothStep;
    miner.body->setLocalPosition(raised);
}

void PlayerMovement::Climb(const Player& miner) {
    fallSpeed_ = miner.climbSpeed;
}

bool PlayerMovement::IsGrounded(const Player& miner) const {
    const eng::Collider& capsule = *miner.sideCapsuleCollider;
    float reach = capsule.height * 0.5f + miner.groundedDistance;
    eng::Vec3 down = miner.bodyDown();
    for (const eng::NodeRef& ray : miner.fallRays)
        if (ray && castTarget(miner, ray->position(), down, reach))
            return true;
    return false;
}

void PlayerMovement::Fall(const Player& miner) {
    float dt = deltaTime(miner);
    fallSpeed_ -= miner.fallAcceleration * dt;
    float limit = miner.maxGroundedFallSpeed;
    if (!IsGrounded(miner)) {
        limit = miner.maxFallSpeed;
        // A falling miner counts as moving, so it neither idles nor digs in mid-air.
        if (lastMoved_ != 0.0f)
            lastMoved_ = miner.realTime();
    }
    // Only the fall is limited: a climb's upward speed decays by gravity alone.
    fallSpeed_ = std::max(fallSpeed_, -limit);

    eng::Vec3 candidate = miner.body->localPosition() + eng::Vec3(0.0f, fallSpeed_ * dt, 0.0f);
    for (int attempt = 0; attempt < kFallAttempts; ++attempt)
        if (ResolvePosition(miner, miner.node().rotation(), candidate, *miner.sideCapsuleCollider))
            break;
}

bool PlayerMovement::ResolvePosition(const Player& miner, const eng::Quat& playerRotation,
                                     const eng::Vec3& bodyPosition,
                                     const eng::Collider& capsuleCollider) const {
    const eng::Quat& R = playerRotation;
    eng::Vec3 q = bodyPosition + capsuleCollider.center;
    eng::Vec3 halfAxis(0.0f, capsuleCollider.height * 0.5f, 0.0f);
    float radius = capsuleCollider.radius;
    eng::Node& body = *miner.body;
    eng::Node& pivot = miner.node();

    // The query's end spheres sit at the shape's cap ends, so it reaches one radius further each way
    // than the miner does: blocks just below the feet are found while the miner still stands on them.
    eng::PhysicsWorld& physics = miner.scene().service<eng::PhysicsWorld>();
    std::vector<eng::Collider*> shapes =
        physics.overlapCapsule(R * (q - halfAxis), R * (q + halfAxis), radius, Player::targetLayer());
    if (shapes.empty()) {
        body.setLocalPosition(bodyPosition);
        pivot.setRotation(R);
        return false;
    }

    eng::Vec3 direction(0.0f);
    float depth = 0.0f;
    for (eng::Collider* shape : shapes) {
        const eng::Node& shapeNode = shape->node();
        auto penetration = physics.computePenetration(capsuleCollider, R * bodyPosition, R, *shape,
                                                      shapeNode.position(), shapeNode.rotation());
        if (!penetration)
            continue;
        depth = std::max(depth, penetration->distance);
        // Each new direction weighs as much as all earlier ones together.
        direction =
            normalizedOrZero(GetAverageOfVectors(normalizedOrZero(penetration->direction), direction));
    }
    float length = std::max(kMinimumFixDepth, depth);

    // The sideways part of the push turns the pivot, the radial part changes the body's height.
    eng::Vec3 from = R * bodyPosition;
    eng::Vec3 fix = direction * length;
    eng::Vec3 to = from + fix;
    eng::Quat corrected = eng::fromToRotation(from, to) * R;
    if (length > kLoggedFixDepth)
        eng::Log::info(describeFix(fix, shapes.size()));

    body.setLocalPosition(eng::Vec3(0.0f, glm::length(to), 0.0f));
    pivot.setRotation(corrected);
    return true;
}

eng::Vec3 PlayerMovement::GetAverageOfVectors(const eng::Vec3& first, const eng::Vec3& second) {
    return (first + second) * 0.5f;
}

bool PlayerMovement::castTarget(const Player& miner, const eng::Vec3& origin, const eng::Vec3& direction,
                                float length) {
    return miner.scene()
        .service<eng::PhysicsWorld>()
        .raycast(origin, direction, length, Player::targetLayer())
        .has_value();
}

}  // namespace game
