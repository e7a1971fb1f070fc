/*
 * Joins the miner's parts to the events of the game. Walking, falling and collision go to
 * movement_, while animation, digging and throwing go to actions_; most of those calls pass the
 * Player along, so both work on its fields. Hub and touch listeners feed the two, and each frame
 * applies the fall before an animation is chosen. A level ends for the miner through the core
 * explosion, a blast or the NoPlayer event, and each of these goes through End, which stops the
 * frame work, the touches and the throw orders.
 */
#include "mining/Player.h"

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
#include "shop/BuyOrder.h"

namespace game {

// Gives nullptr for an empty reference, for a node already marked as removed and for a node
// without a Player, so callers need only one test.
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
    // Touches are ignored until the delay has passed, whereas the Hub listeners below are active
    // at once.
    startRoutine(Util::Schedule([this] { registerTouchListeners(); }, touchListenerDelay()));
    Hub::on(HubEvent::CoreExplosionBegin, HubCallback::bind(this, &Player::CoreExplosionBegin));
    Hub::on(HubEvent::ThrowDynamite, HubCallback::bind(this, &Player::StartThrowingDynamite));
    Hub::on(HubEvent::Buy, HubCallback::bind(this, &Player::OnBuy));
    Hub::on(HubEvent::EquipPickaxe, HubCallback::bind(this, &Player::OnEquipPickaxe));
    // Without both a template and a pack the miner starts with no sticks; each stick that is put
    // in starts from the pack's own position.
    if (dynamiteTemplate && dynamitePack)
        for (int stick = 0; stick < kStartingSticks; ++stick)
            PutDynamiteToPack(dynamitePack->position());
    // The initial Idle is never played from here: the model starts in its animator's own default.
    actions_.animationStateMachine().OnChange =
        eng::Callback<AnimationState>::bind(this, &Player::playAnimation);
    Hub::on(HubEvent::NoPlayer, HubCallback::bind(this, &Player::OnNoPlayer));
}

void Player::update() {
    if (gameEnded_)
        return;
    // Falling goes on during a throw, but the choice of animation is skipped below, so it cannot
    // replace the throw while that is still running.
    Fall();
    if (actions_.throwing())
        return;
    actions_.chooseAnimation(*this, movement_.lastMoved(), realTime());
}

eng::LayerMask Player::targetLayer() {
    static const eng::LayerMask mask = eng::PhysicsWorld::layerMask({"Target"});
    return mask;
}

// The state machine's OnChange passes only the state, so this method adds the Player that actions_
// needs.
void Player::playAnimation(AnimationState state) {
    actions_.playAnimation(*this, state);
}

Block* Player::CanDig() {
    return actions_.CanDig(*this);
}

void Player::OnPickaxeHit() {
    actions_.OnPickaxeHit(*this);
}

void Player::PutDynamiteToPack(const eng::Vec3& fromPoint) {
    actions_.PutDynamiteToPack(*this, fromPoint);
}

// Purchases of other item types pass through without effect. A bought stick starts from the
// order's spawn point rather than from the pack.
void Player::OnBuy(const std::any& payload) {
    const auto& order = Hub::payloadOf<BuyOrder>(HubEvent::Buy, payload);
    if (order.itemType == ItemType::Dynamite)
        PutDynamiteToPack(order.itemSpawnPoint);
}

void Player::OnEquipPickaxe(const std::any& payload) {
    actions_.OnEquipPickaxe(*this, Hub::payloadOf<std::string>(HubEvent::EquipPickaxe, payload));
}

// First of three steps: the order starts the throw, then the clip's release and end events arrive
// through OnThrowDynamite and OnThrowComplete. While actions_ reports a throw, Move does nothing
// and update chooses no animation.
void Player::StartThrowingDynamite(const std::any& payload) {
    actions_.StartThrowingDynamite(*this, Hub::payloadOf<DynamiteOrder>(HubEvent::ThrowDynamite, payload));
}

void Player::OnThrowDynamite() {
    actions_.OnThrowDynamite(*this);
}

void Player::OnThrowComplete() {
    actions_.OnThrowComplete();
}

// The flag is set first, so a blast that reaches the miner later cannot turn the win into a
// failure. End stops falling and the choice of animation, which would otherwise work against the
// rise and the dance.
void Player::CoreExplosionBegin(const std::any&) {
    coreExploded_ = true;
    eng::Log::info("Core explosion begin");
    LevitateAway();
    actions_.setAnimation(AnimationState::Dance);
    End();
}

// The rise takes as long as the blocks shake, since both use CoreExplosionDuration. It needs a
// valid `body`, which is dereferenced without a test.
void Player::LevitateAway() {
    eng::Vec3 to = body->position() + eng::Vec3(0.0f, kFlightDistance, 0.0f);
    scene()
        .service<eng::Tweens>()
        .moveLocal(*body, to, Constants::CoreExplosionDuration)
        .ease(eng::Ease::InSine)
        .onComplete(eng::Callback<>::bind(this, &Player::hideBody));
}

// Only the body disappears here; the miner's node stays in the scene until OnNoPlayer removes it.
void Player::hideBody() {
    body->setActive(false);
}

// Runs during start, so a missing DataHandler throws there and the Hub listeners are not yet
// registered. Without FastBoot the delay is a share of the universe transition.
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

// Must mirror registerTouchListeners: a handler added there needs its counterpart here, or touches
// would still reach the miner after End.
void Player::unregisterTouchListeners() {
    TouchHandler::off(TouchEventType::Move, TouchCallback::bind(this, &Player::HandleTouchMove));
    TouchHandler::off(TouchEventType::End, TouchCallback::bind(this, &Player::HandleTouchEnd));
    TouchHandler::off(TouchEventType::Began, TouchCallback::bind(this, &Player::HandleTouchBegan));
}

// The CoreExplosionBegin listener is left registered here; OnNoPlayer takes it off when the miner
// itself goes.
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
    // The distance is fixed and the speed sets the time: 120 units at a speed of 12 would take 10
    // s. The speed must be positive, and `dir` must have unit length for the distance and speed to
    // hold, which is why Dynamite normalises it.
    float flight = kFlightDistance / speed;
    auto& tweens = scene().service<eng::Tweens>();
    tweens.move(*body, body->position() + dir * kFlightDistance, flight)
        .ease(eng::Ease::Linear)
        .onComplete(eng::Callback<>::bind(this, &Player::hideBody));
    // The tumble runs beside the flight and takes kTumbleShare of its time; the body is hidden by
    // the end of the move, not of the turn.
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
    movement_.HandleTouchBegan();
}

void Player::HandleTouchMove(TouchData touch) {
    // A drag may yield no walk, in which case the touch moves nothing.
    if (auto walk = movement_.dragWalk(touch))
        Move(*walk);
}

void Player::HandleTouchEnd(TouchData) {}

void Player::Move(eng::Vec2 amount) {
    if (actions_.throwing())
        return;
    // The run is shown only when movement_ reports a move, so a refused step does not start the
    // running animation.
    if (movement_.Move(*this, amount))
        actions_.showRunning();
}

void Player::StepHandling() {
    movement_.StepHandling(*this);
}

void Player::Climb() {
    movement_.Climb(*this);
}

bool Player::IsGrounded() {
    return movement_.IsGrounded(*this);
}

void Player::Fall() {
    movement_.Fall(*this);
}

bool Player::ResolvePosition(const eng::Quat& playerRotation, const eng::Vec3& bodyPosition,
                             const eng::Collider& capsuleCollider) {
    return movement_.ResolvePosition(*this, playerRotation, bodyPosition, capsuleCollider);
}

eng::Vec3 Player::GetAverageOfVectors(const eng::Vec3& first, const eng::Vec3& second) {
    return PlayerMovement::GetAverageOfVectors(first, second);
}

// Taken from the body's rotation rather than the node's, as the body can turn apart from the rig;
// bodyDown follows the same rule.
eng::Vec3 Player::bodyForward() const {
    return body->rotation() * eng::kForward;
}

eng::Vec3 Player::bodyDown() const {
    return body->rotation() * -eng::kUp;
}

// Reads the same real-time clock as the blocks do, converted to float seconds; update hands it to
// the choice of animation.
float Player::realTime() const {
    return static_cast<float>(engine().clock().realtimeSinceStartup());
}

}  // namespace game
