/*
 * Turns animation events and orders into digging, pickaxe swaps and dynamite throws, with one
 * animation state linking them. chooseAnimation enters Dig when CanDig finds a block, and
 * OnPickaxeHit asks CanDig again when the blow lands, since no target is remembered between the
 * two. A throw runs in a fixed order: StartThrowingDynamite moves a stick from pack to hand and
 * stores the order, OnThrowDynamite passes both to the Body, and OnThrowComplete opens the way for
 * the next order. chooseAnimation does not look at the throwing flag, so calling it during a throw
 * can replace the Throw state.
 */
#include "mining/PlayerActions.h"

#include <stdexcept>
#include <string>

#include "engine/audio/SoundSource.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Log.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/tween/Tweens.h"
#include "mining/Block.h"
#include "mining/Body.h"
#include "mining/Player.h"
#include "shop/ItemHandler.h"

namespace game {

namespace {

// These strings must match the state names in the model's animator.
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
    // Reached only by a value outside the cases above.
    return "Idle";
}

void playSound(const eng::Ref<eng::SoundSource>& sound) {
    if (eng::SoundSource* source = sound.get())
        source->play();
}

}  // namespace

// A falling miner keeps refreshing lastMoved, so it neither idles nor digs in mid-air; before the first
// move it keeps its initial state.
void PlayerActions::chooseAnimation(const Player& miner, float lastMoved, float now) {
    if (lastMoved == 0.0f)
        return;
    // Starting from the current state means nothing changes until one of the delays has passed.
    AnimationState wanted = animationState_.GetState();
    // Dig is tested first because Idle would otherwise win as soon as its shorter delay ran out.
    // With the default delays and a last move at 10.0, the miner idles at 10.1 and digs from just
    // after 10.3 if a block is in reach. The rays are cast only once the dig delay is over.
    if (now > lastMoved + miner.digStartDelay && CanDig(miner))
        wanted = AnimationState::Dig;
    else if (now > lastMoved + miner.idleStartDelay)
        wanted = AnimationState::Idle;
    if (wanted != animationState_.GetState())
        animationState_.SetState(wanted);
}

void PlayerActions::playAnimation(const Player& miner, AnimationState state) const {
    if (eng::Animator* model = miner.animator.get())
        model->play(animatorStateName(state));
}

void PlayerActions::showRunning() {
    if (animationState_.GetState() != AnimationState::Run)
        animationState_.SetState(AnimationState::Run);
}

Block* PlayerActions::CanDig(const Player& miner) const {
    const eng::Collider& capsule = *miner.sideCapsuleCollider;
    // Reaches further than the grounded test, which adds groundedDistance once: at the default
    // 0.05 this adds 0.25 to the half height.
    float downReach = capsule.height * 0.5f + miner.groundedDistance * 5.0f;
    // Rigs that only walk carry no dig ray.
    if (miner.digRay)
        if (Block* under = exposedBlockAlong(miner, miner.digRay->position(), miner.bodyDown(), downReach))
            return under;
    // Measured from the body's position, so a radius of 0.2 with the default dig distance gives
    // 0.1 + 0.2 = 0.3.
    float forwardReach = capsule.radius * 0.5f + miner.forwardDigDistance;
    return exposedBlockAlong(miner, miner.body->position(), miner.bodyForward(), forwardReach);
}

Block* PlayerActions::exposedBlockAlong(const Player& miner, const eng::Vec3& origin,
                                        const eng::Vec3& direction, float length) const {
    auto hit =
        miner.scene().service<eng::PhysicsWorld>().raycast(origin, direction, length, Player::targetLayer());
    if (!hit)
        return nullptr;
    // Only this one hit is considered: a blocked block, or a shape without a block, ends the
    // search along this ray.
    Block* block = Block::ofShape(*hit->collider);
    return block && !block->IsBlocked() ? block : nullptr;
}

// The state check drops an impact that arrives after the miner stopped digging.
void PlayerActions::OnPickaxeHit(const Player& miner) {
    if (animationState_.GetState() != AnimationState::Dig)
        return;
    // The block in reach may have changed since the swing began, so it is looked up afresh.
    Block* block = CanDig(miner);
    if (!block)
        return;
    playSound(miner.pickaxeHitSound);
    // On the breaking hit the block's own flying chunks answer instead of the dust.
    if (block->DoDamage(miner.digDamage)) {
        playSound(miner.blockBreakSound);
        return;
    }
    if (eng::ParticleSystem* effect = miner.digEffect.get())
        effect->play();
}

void PlayerActions::PutDynamiteToPack(const Player& miner, const eng::Vec3& fromPoint) {
    if (!miner.dynamiteTemplate || !miner.dynamitePack)
        throw std::logic_error("Player: a stick for the pack needs a dynamiteTemplate and a dynamitePack");
    eng::Node& pack = *miner.dynamitePack;
    auto stickNode = miner.scene().instantiate(miner.dynamiteTemplate, fromPoint,
                                               pack.rotation() * eng::euler(90.0f, 0.0f, 0.0f), &pack);
    auto stick = stickNode->getShared<Dynamite>();
    if (!stick)
        throw std::logic_error("Player: the dynamite template " + miner.dynamiteTemplate.name() +
                               " carries no Dynamite");

    // Slots line up along the pack's z, spaced by the stick's own size.
    float n = static_cast<float>(dynamitePackContent_.size());
    float s = stickNode->localScale().x;
    // The pack's size before the push is the slot index: the third stick (n = 2) at scale 0.5
    // lands at y 0.01 and z (0.01 + 0.14) * 0.5 = 0.075.
    eng::Vec3 slot = eng::Vec3(0.0f, 0.02f, 0.01f + 0.07f * n) * s;
    miner.scene().service<eng::Tweens>().moveLocal(*stickNode, slot, kPackFlightDuration);
    // Counted at once, while the flight still runs, so another stick added meanwhile gets the next
    // slot.
    dynamitePackContent_.push_back(stick);
}

// The new pickaxe takes the old one's place in the hand, so the designer's grip is kept.
void PlayerActions::OnEquipPickaxe(const Player& miner, const std::string& id) {
    auto catalogue = ItemHandler::Instance();
    if (!catalogue)
        throw std::logic_error("Player: there is no ItemHandler to equip " + id + " from");
    const ItemData* item = catalogue->GetItemData(id);
    if (!item)
        throw std::invalid_argument("Player: no item " + id + " in the catalogue");
    eng::Node& hand = *miner.rightHand;
    // The hand's first child is taken to be the pickaxe; anything else placed first there would be
    // replaced instead.
    eng::Node* old = hand.childCount() > 0 ? hand.child(0) : nullptr;
    if (!old) {
        miner.scene().instantiate(item->itemTemplate)->setParent(&hand, true);
        eng::Log::info("No old pickaxe");
        return;
    }
    auto pickaxe = miner.scene().instantiate(item->itemTemplate, old->position(), old->rotation(), &hand);
    pickaxe->setLocalScale(old->localScale());
    // Removed last, because the new pickaxe copies its position, rotation and scale.
    miner.scene().remove(*old);
}

void PlayerActions::StartThrowingDynamite(const Player& miner, const DynamiteOrder& order) {
    if (throwing_ || dynamitePackContent_.empty())
        return;
    // Stays set until OnThrowComplete, so orders arriving after the release but before that event
    // are dropped too.
    throwing_ = true;
    animationState_.SetState(AnimationState::Throw);
    dynamiteOrder_ = order;

    // Taking the newest stick leaves no gap in the row, and the next one added fills the freed
    // slot.
    dynamite_ = dynamitePackContent_.back();
    dynamitePackContent_.pop_back();
    if (Dynamite* stick = dynamite_.get()) {
        eng::Node& stickNode = stick->node();
        eng::Node& hand = *miner.leftHand;
        stickNode.setParent(&hand, true);
        stickNode.setPose(hand.position(), hand.rotation());
        // The fuse burns from the start of the throw animation, not from the release.
        stick->LightFuse();
        stick->ShowReach(order.point, order.up);
    }
    faceTowards(miner, dynamiteOrder_.point);
}

// Only the yaw of the turn towards the target is kept, so the body stays upright on the sphere.
void PlayerActions::faceTowards(const Player& miner, const eng::Vec3& point) {
    eng::Node& body = *miner.body;
    eng::Quat toPivot = glm::inverse(miner.node().rotation());
    // In the pivot's frame the miner's up is the y axis, so height differences end up in v.y and
    // affect only the pitch, which is dropped below.
    eng::Vec3 v = toPivot * point - toPivot * body.position();
    float yaw = eng::eulerAngles(eng::lookRotation(v, eng::kUp)).y;
    body.setLocalRotation(eng::euler(0.0f, yaw, 0.0f));
}

// The stick is handed over once: a second release event finds the hand empty.
void PlayerActions::OnThrowDynamite(const Player& miner) {
    Dynamite* stick = dynamite_.get();
    Body* thrower = miner.bodyComponent.get();
    if (!stick || !thrower)
        return;
    thrower->ThrowDynamite(dynamiteOrder_, *stick);
    // From here dynamiteInHand() is null until the next order, though throwing() stays true.
    dynamite_.reset();
}

void PlayerActions::OnThrowComplete() {
    animationState_.SetState(AnimationState::Idle);
    throwing_ = false;
}

}  // namespace game
