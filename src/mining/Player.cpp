#include "mining/Player.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "core/Constants.h"
#include "core/DataHandler.h"
#include "core/Hub.h"
#include "core/Util.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/tween/Tweens.h"
#include "input/TouchHandler.h"
#include "mining/Block.h"
#include "shop/BuyOrder.h"
#include "shop/ItemHandler.h"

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

const char* animatorStateName(AnimationState state) {
    switch (state) {
        case AnimationState::Run:
            return "Run";
        case AnimationState::Dig:
            return "Dig";
        case AnimationState::Idle:
            return "Idle";
        case AnimationState::Throw:
            return "Throw";
        case AnimationState::Dance:
            return "Dance";
    }
    return "Idle";
}

void playSound(const eng::Ref<eng::SoundSource>& sound) {
    if (eng::SoundSource* source = sound.get())
        source->play();
}

std::string describeFix(const eng::Vec3& fix, size_t shapes) {
    char text[128];
    std::snprintf(text, sizeof text, "fix: (%.2f, %.2f, %.2f) len: %zu", fix.x, fix.y, fix.z, shapes);
    return text;
}

}  // namespace

Player* Player::on(const eng::NodeRef& rig) {
    eng::Node* node = rig.get();
    return node && !node->isRemoved() ? node->getComponent<Player>() : nullptr;
}

void Player::describe(eng::Fields& f) {
    f.field("body", body);
    f.field("bodyComponent", bodyComponent);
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
    f.field("dynamiteTemplate", dynamiteTemplate);
    f.field("pickaxeHitSound", pickaxeHitSound);
    f.field("blockBreakSound", blockBreakSound);
}

void Player::start() {
    startRoutine(Util::Schedule([this] { registerTouchListeners(); }, touchListenerDelay()));
    Hub::on(HubEvent::CoreExplosionBegin, HubCallback::bind(this, &Player::CoreExplosionBegin));
    Hub::on(HubEvent::ThrowDynamite, HubCallback::bind(this, &Player::StartThrowingDynamite));
    Hub::on(HubEvent::Buy, HubCallback::bind(this, &Player::OnBuy));
    Hub::on(HubEvent::EquipPickaxe, HubCallback::bind(this, &Player::OnEquipPickaxe));
    if (dynamiteTemplate && dynamitePack)
        for (int stick = 0; stick < kStartingSticks; ++stick)
            PutDynamiteToPack(dynamitePack->position());
    // The initial Idle is never played from here: the model starts in its animator's own default.
    animationState_.OnChange = eng::Callback<AnimationState>::bind(this, &Player::playAnimation);
    Hub::on(HubEvent::NoPlayer, HubCallback::bind(this, &Player::OnNoPlayer));
}

void Player::update() {
    if (gameEnded_)
        return;
    Fall();
    if (throwing_)
        return;
    chooseAnimation();
}

// A falling miner keeps refreshing lastMoved, so it neither idles nor digs in mid-air; before the first
// move it keeps its initial state.
void Player::chooseAnimation() {
    if (lastMoved_ == 0.0f)
        return;
    float now = realTime();
    AnimationState wanted = animationState_.GetState();
    if (now > lastMoved_ + digStartDelay && CanDig())
        wanted = AnimationState::Dig;
    else if (now > lastMoved_ + idleStartDelay)
        wanted = AnimationState::Idle;
    if (wanted != animationState_.GetState())
        animationState_.SetState(wanted);
}

void Player::playAnimation(AnimationState state) {
    if (eng::Animator* model = animator.get())
        model->play(animatorStateName(state));
}

Block* Player::CanDig() {
    const eng::Collider& capsule = *sideCapsuleCollider;
    float downReach = capsule.height * 0.5f + groundedDistance * 5.0f;
    // Rigs that only walk carry no dig ray.
    if (digRay)
        if (Block* under = exposedBlockAlong(digRay->position(), bodyDown(), downReach))
            return under;
    float forwardReach = capsule.radius * 0.5f + forwardDigDistance;
    return exposedBlockAlong(body->position(), bodyForward(), forwardReach);
}

Block* Player::exposedBlockAlong(const eng::Vec3& origin, const eng::Vec3& direction, float length) {
    auto hit = scene().service<eng::PhysicsWorld>().raycast(origin, direction, length, targetLayer());
    if (!hit)
        return nullptr;
    Block* block = Block::ofShape(*hit->collider);
    return block && !block->IsBlocked() ? block : nullptr;
}

// The state check drops an impact that arrives after the miner stopped digging.
void Player::OnPickaxeHit() {
    if (animationState_.GetState() != AnimationState::Dig)
        return;
    Block* block = CanDig();
    if (!block)
        return;
    playSound(pickaxeHitSound);
    // Dust answers every hit, the breaking one too, so a block that breaks at the first hit still shows
    // the pickaxe landing.
    if (eng::ParticleSystem* effect = digEffect.get())
        effect->play();
    if (block->DoDamage(digDamage))
        playSound(blockBreakSound);
}

void Player::PutDynamiteToPack(const eng::Vec3& fromPoint) {
    if (!dynamiteTemplate || !dynamitePack)
        throw std::logic_error("Player: a stick for the pack needs a dynamiteTemplate and a dynamitePack");
    auto stickNode = scene().instantiate(dynamiteTemplate);
    auto stick = stickNode->getShared<Dynamite>();
    if (!stick)
        throw std::logic_error("Player: the dynamite template " + dynamiteTemplate.name() +
                               " carries no Dynamite");
    stickNode->setParent(dynamitePack.get(), true);
    stickNode->setLocalRotation(eng::euler(90.0f, 0.0f, 0.0f));
    stickNode->setPosition(fromPoint);

    // Slots line up along the pack's z, spaced by the stick's own size.
    float n = static_cast<float>(dynamitePackContent_.size());
    float s = stickNode->localScale().x;
    eng::Vec3 slot = eng::Vec3(0.0f, 0.02f, 0.01f + 0.07f * n) * s;
    scene().service<eng::Tweens>().moveLocal(*stickNode, slot, kPackFlightDuration);
    dynamitePackContent_.push_back(stick);
}

void Player::OnBuy(const std::any& payload) {
    const auto& order = Hub::payloadOf<BuyOrder>(HubEvent::Buy, payload);
    if (order.itemType == ItemType::Dynamite)
        PutDynamiteToPack(order.itemSpawnPoint);
}

// The new pickaxe takes the old one's place in the hand, so the designer's grip is kept.
void Player::OnEquipPickaxe(const std::any& payload) {
    const auto& id = Hub::payloadOf<std::string>(HubEvent::EquipPickaxe, payload);
    auto catalogue = ItemHandler::Instance();
    if (!catalogue)
        throw std::logic_error("Player: there is no ItemHandler to equip " + id + " from");
    const ItemData* item = catalogue->GetItemData(id);
    if (!item)
        throw std::invalid_argument("Player: no item " + id + " in the catalogue");
    auto pickaxe = scene().instantiate(item->itemTemplate);
    eng::Node* old = rightHand->childCount() > 0 ? rightHand->child(0) : nullptr;
    pickaxe->setParent(rightHand.get(), true);
    if (!old) {
        eng::Log::info("No old pickaxe");
        return;
    }
    pickaxe->setLocalPosition(old->localPosition());
    pickaxe->setLocalRotation(old->localRotation());
    pickaxe->setLocalScale(old->localScale());
    scene().remove(*old);
}

void Player::StartThrowingDynamite(const std::any& payload) {
    const auto& order = Hub::payloadOf<DynamiteOrder>(HubEvent::ThrowDynamite, payload);
    if (throwing_ || dynamitePackContent_.empty())
        return;
    throwing_ = true;
    animationState_.SetState(AnimationState::Throw);
    dynamiteOrder_ = order;

    dynamite_ = dynamitePackContent_.back();
    dynamitePackContent_.pop_back();
    if (Dynamite* stick = dynamite_.get()) {
        eng::Node& stickNode = stick->node();
        stickNode.setParent(leftHand.get(), true);
        stickNode.setPose(leftHand->position(), leftHand->rotation());
        stick->LightFuse();
        stick->ShowReach(order.point, order.up);
    }
    faceTowards(dynamiteOrder_.point);
}

// Only the yaw of the turn towards the target is kept, so the body stays upright on the sphere.
void Player::faceTowards(const eng::Vec3& point) {
    eng::Quat toPivot = glm::inverse(node().rotation());
    eng::Vec3 v = toPivot * point - toPivot * body->position();
    float yaw = eng::eulerAngles(eng::lookRotation(v, eng::kUp)).y;
    body->setLocalRotation(eng::euler(0.0f, yaw, 0.0f));
}

// The stick is handed over once: a second release event finds the hand empty.
void Player::OnThrowDynamite() {
    Dynamite* stick = dynamite_.get();
    Body* thrower = bodyComponent.get();
    if (!stick || !thrower)
        return;
    thrower->ThrowDynamite(dynamiteOrder_, *stick);
    dynamite_.reset();
}

void Player::OnThrowComplete() {
    animationState_.SetState(AnimationState::Idle);
    throwing_ = false;
}

void Player::CoreExplosionBegin(const std::any&) {
    coreExploded_ = true;
    eng::Log::info("Core explosion begin");
    LevitateAway();
    animationState_.SetState(AnimationState::Dance);
    End();
}

void Player::LevitateAway() {
    eng::Vec3 to = body->position() + eng::Vec3(0.0f, kFlightDistance, 0.0f);
    scene()
        .service<eng::Tweens>()
        .moveLocal(*body, to, Constants::CoreExplosionDuration)
        .ease(eng::Ease::InSine)
        .onComplete(eng::Callback<>::bind(this, &Player::hideBody));
}

void Player::hideBody() {
    body->setActive(false);
}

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
    Hub::off(HubEvent::ThrowDynamite, HubCallback::bind(this, &Player::StartThrowingDynamite));
}

// A blast that breaks the core may also catch the miner: the level is then won, and the miner keeps
// dancing its way off rather than failing it.
void Player::ThrowAway(const eng::Vec3& dir, float speed) {
    if (coreExploded_)
        return;
    End();
    Hub::emit(HubEvent::LevelFailed);
    float flight = kFlightDistance / speed;
    auto& tweens = scene().service<eng::Tweens>();
    tweens.move(*body, body->position() + dir * kFlightDistance, flight)
        .ease(eng::Ease::Linear)
        .onComplete(eng::Callback<>::bind(this, &Player::hideBody));
    tweens.rotateLocal(*body, eng::euler(180.0f, 0.0f, 180.0f), flight * kTumbleShare)
        .ease(eng::Ease::Linear);
}

// The miner's listeners of Buy and EquipPickaxe stay registered; their weak binding skips the removed
// miner.
void Player::OnNoPlayer(const std::any&) {
    End();
    scene().remove(node());
    Hub::off(HubEvent::CoreExplosionBegin, HubCallback::bind(this, &Player::CoreExplosionBegin));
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
    for (const eng::NodeRef& ray : fallRays)
        if (ray && castTarget(ray->position(), down, reach))
            return true;
    return false;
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
