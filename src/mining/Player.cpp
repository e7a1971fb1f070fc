#include "mining/Player.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "core/Constants.h"
#include "core/DataHandler.h"
#include "core/Util.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "input/TouchHandler.h"

namespace game {

namespace {

constexpr int kMoveAttempts = 3;
constexpr int kFallAttempts = 3;
// Step rays reach this far beyond the capsule's radius.
constexpr float kStepRayReach = 0.1f;
// Keeps the push's length above zero, so a touching block still sets the body back on its axis.
constexpr float kMinimumFixDepth = 0.00001f;

eng::LayerMask targetLayer() {
    static const eng::LayerMask mask = eng::PhysicsWorld::layerMask({"Target"});
    return mask;
}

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

}  // namespace

void Player::describe(eng::Fields& f) {
    f.field("body", body);
    f.field("sideCapsuleCollider", sideCapsuleCollider);
    f.field("moveSpeed", moveSpeed);
    f.field("upperRay", upperRay);
    f.field("lowerRay", lowerRay);
    f.field("smoothStep", smoothStep);
    f.field("idleStartDelay", idleStartDelay);
    f.field("groundedDistance", groundedDistance);
    f.field("fallAcceleration", fallAcceleration);
    f.field("maxFallSpeed", maxFallSpeed);
    f.field("maxGroundedFallSpeed", maxGroundedFallSpeed);
    f.field("climbSpeed", climbSpeed);
    f.field("fallRays", fallRays);
    f.field("digDamage", digDamage);
    f.field("digStartDelay", digStartDelay);
    f.field("minimumMoveThreshold", minimumMoveThreshold);
    f.field("digEffect", digEffect);
    f.field("digRay", digRay);
    f.field("rightHand", rightHand);
    f.field("forwardDigDistance", forwardDigDistance);
    f.field("animator", animator);
    f.field("dynamitePack", dynamitePack);
    f.field("leftHand", leftHand);
}

void Player::start() {
    startRoutine(Util::Schedule([this] { registerTouchListeners(); }, touchListenerDelay()));
    // The actions register their hub listeners and fill the pack here.
}

void Player::update() {
    if (gameEnded_)
        return;
    Fall();
    if (throwing_)
        return;
    chooseAnimation();
}

void Player::chooseAnimation() {}

float Player::touchListenerDelay() const {
    auto store = DataHandler::Instance();
    if (!store)
        throw std::logic_error("Player: there is no DataHandler to read FastBoot from");
    if (store->GetBool(DataType::FastBoot))
        return kFastBootTouchDelay;
    return Constants::UniverseTransitionDuration * kUniverseTouchDelayFactor;
}

void Player::registerTouchListeners() {
    TouchHandler::on(TouchEventType::Move, TouchCallback::bind(this, &Player::HandleTouchMove));
    TouchHandler::on(TouchEventType::End, TouchCallback::bind(this, &Player::HandleTouchEnd));
    TouchHandler::on(TouchEventType::Began, TouchCallback::bind(this, &Player::HandleTouchBegan));
}

void Player::unregisterTouchListeners() {
    TouchHandler::off(TouchEventType::Move, TouchCallback::bind(this, &Player::HandleTouchMove));
    TouchHandler::off(TouchEventType::End, TouchCallback::bind(this, &Player::HandleTouchEnd));
    TouchHandler::off(TouchEventType::Began, TouchCallback::bind(this, &Player::HandleTouchBegan));
}

void Player::End() {
    gameEnded_ = true;
    unregisterTouchListeners();
}

void Player::HandleTouchBegan(TouchData) {
    moved_ = false;
}

void Player::HandleTouchMove(TouchData touch) {
    if (!moved_ && glm::distance(touch.startPosition, touch.currentPosition) <= kTapSlopPixels)
        return;
    // Once past the tap slop the whole drag walks, even if it comes back to where it began.
    moved_ = true;
    eng::Vec2 drag = touch.relativeTotalDelta;
    float length = glm::length(drag);
    eng::Vec2 direction = length > 0.0f ? drag / length : eng::Vec2(0.0f);
    float speed = std::min(1.0f, length / kFullSpeedDrag);
    Move(direction * speed);
}

void Player::HandleTouchEnd(TouchData) {}

void Player::Move(eng::Vec2 amount) {
    if (throwing_)
        return;
    if (glm::length(amount) < minimumMoveThreshold)
        return;
    lastMoved_ = realTime();

    float distance = glm::length(body->position());
    float k = moveSpeed / distance;
    float dt = deltaTime();
    // Turning the pivot about its own x and z axes carries the body (on its y axis) towards +z and +x.
    eng::Quat turn = eng::euler(amount.y * k * dt, 0.0f, -(amount.x * k * dt));
    eng::Quat candidate = node().rotation() * turn;

    for (int attempt = 0; attempt < kMoveAttempts; ++attempt) {
        StepHandling();
        if (ResolvePosition(candidate, body->localPosition(), *sideCapsuleCollider))
            break;
    }

    // Faces (amount.x, 0, amount.y) in the pivot's frame.
    eng::Quat look = eng::lookRotation(eng::Vec3(amount.y, 0.0f, -amount.x), eng::kUp);
    body->setLocalRotation(look * eng::angleAxis(-90.0f, eng::kUp));

    if (animationState_.GetState() != AnimationState::Run)
        animationState_.SetState(AnimationState::Run);
}

void Player::StepHandling() {
    const eng::Collider& capsule = *sideCapsuleCollider;
    float reach = capsule.radius + kStepRayReach;
    eng::Vec3 forward = bodyForward();
    if (!castTarget(lowerRay->position(), forward, reach))
        return;
    if (castTarget(upperRay->position(), forward, reach)) {
        Climb();  // a wall: hop, and let Fall carry the hop out
        return;
    }
    eng::Vec3 raised = body->localPosition();
    raised.y += smoothStep;
    body->setLocalPosition(raised);
}

void Player::Climb() {
    fallSpeed_ = climbSpeed;
}

bool Player::IsGrounded() {
    const eng::Collider& capsule = *sideCapsuleCollider;
    float reach = capsule.height * 0.5f + groundedDistance;
    eng::Vec3 down = bodyDown();
    bool grounded = false;
    for (const eng::NodeRef& ray : fallRays)
        if (ray && castTarget(ray->position(), down, reach))
            grounded = true;
    return grounded;
}

void Player::Fall() {
    float dt = deltaTime();
    fallSpeed_ -= fallAcceleration * dt;
    float limit = maxGroundedFallSpeed;
    if (!IsGrounded()) {
        limit = maxFallSpeed;
        // A falling miner counts as moving, so it neither idles nor digs in mid-air.
        if (lastMoved_ != 0.0f)
            lastMoved_ = realTime();
    }
    // Only the fall is limited: a climb's upward speed decays by gravity alone.
    fallSpeed_ = std::max(fallSpeed_, -limit);

    eng::Vec3 candidate = body->localPosition() + eng::Vec3(0.0f, fallSpeed_ * dt, 0.0f);
    for (int attempt = 0; attempt < kFallAttempts; ++attempt)
        if (ResolvePosition(node().rotation(), candidate, *sideCapsuleCollider))
            break;
}

bool Player::ResolvePosition(const eng::Quat& playerRotation, const eng::Vec3& bodyPosition,
                             const eng::Collider& capsuleCollider) {
    const eng::Quat& R = playerRotation;
    eng::Vec3 q = bodyPosition + capsuleCollider.center;
    eng::Vec3 halfAxis(0.0f, capsuleCollider.height * 0.5f, 0.0f);
    float radius = capsuleCollider.radius;

    // The query's end spheres sit at the shape's cap ends, so it reaches one radius further each way
    // than the miner does: blocks just below the feet are found while the miner still stands on them.
    eng::PhysicsWorld& physics = scene().service<eng::PhysicsWorld>();
    std::vector<eng::Collider*> shapes =
        physics.overlapCapsule(R * (q - halfAxis), R * (q + halfAxis), radius, targetLayer());
    if (shapes.empty()) {
        body->setLocalPosition(bodyPosition);
        node().setRotation(R);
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

    body->setLocalPosition(eng::Vec3(0.0f, glm::length(to), 0.0f));
    node().setRotation(corrected);
    return true;
}

eng::Vec3 Player::GetAverageOfVectors(const eng::Vec3& first, const eng::Vec3& second) {
    return (first + second) * 0.5f;
}

eng::Vec3 Player::bodyForward() const {
    return body->rotation() * eng::kForward;
}

eng::Vec3 Player::bodyDown() const {
    return body->rotation() * -eng::kUp;
}

bool Player::castTarget(const eng::Vec3& origin, const eng::Vec3& direction, float length) {
    return scene().service<eng::PhysicsWorld>().raycast(origin, direction, length, targetLayer()).has_value();
}

float Player::realTime() const {
    return static_cast<float>(engine().clock().realtimeSinceStartup());
}

float Player::deltaTime() const {
    return engine().clock().deltaTime();
}

}  // namespace game
