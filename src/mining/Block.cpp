/*
 * Carries a block from taps and damage through to its payout or its flight away from the planet.
 * Taps order dynamite or a drill through the Hub, while damage lowers the health until the destroy
 * sequence hides the block, pays for its resource and, for a core, starts the core explosion. The
 * blocks still listening for that event sink, shake and fly off. Frame updates run only while the
 * block counts as drilled, and all timing here reads the real-time clock.
 */
#include "mining/Block.h"

#include <stdexcept>

#include "core/Constants.h"
#include "core/DataHandler.h"
#include "core/GameHandler.h"
#include "core/Hub.h"
#include "core/Util.h"
#include "engine/math/Random.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/tween/Tweens.h"
#include "mining/DrillOrder.h"
#include "mining/DynamiteOrder.h"
#include "ui/effects/CoinPopups.h"
#include "ui/effects/EffectHandler.h"

namespace game {

namespace {

constexpr float kShakeStep = 0.1f;
constexpr float kShakeGrowth = 0.2f;
constexpr int kShakeVibrato = 10;
constexpr float kShakeRandomness = 90.0f;
constexpr float kSinkShare = 0.1f;

void setActive(const eng::NodeRef& ref, bool active) {
    if (eng::Node* node = ref.get())
        node->setActive(active);
}

}  // namespace

void Block::describe(eng::Fields& f) {
    f.field("initialHealth", initialHealth);
    f.field("isCore", isCore);
    f.field("isPenta", isPenta);
    f.field("rayPoints", rayPoints);
    f.field("resource", resource);
    f.field("inner", inner);
    f.field("model", model);
    f.field("brokenModel", brokenModel);
    f.field("destoryEffect", destoryEffect);
    f.field("breakEffect", breakEffect);
}

// A block has per-frame work only while it is drilled: seeing that the drilling stopped.
void Block::start() {
    // Health is zero until this line runs, because only initialHealth is described as a field.
    health = initialHealth;
    Hub::on(HubEvent::CoreExplosionBegin, HubCallback::bind(this, &Block::Explode));
    setUpdating(isDrilled);
}

void Block::update() {
    // Each StartDrill renews the start time, so steady hits keep the block drilled. With a last
    // hit at 10.0 s and the 0.3 s delay, the flag falls on the first frame after 10.3 s, and
    // updates stop with it.
    if (now() > drilledStartTime + drillingStopDelay) {
        isDrilled = false;
        setUpdating(false);
    }
}

float Block::now() const {
    return static_cast<float>(engine().clock().realtimeSinceStartup());
}

void Block::OnClick(const eng::Vec3& point) {
    eng::Vec3 forward = node().forward();
    if (GameHandler::UseDynamite) {
        // No test here: the thrower decides what a stick at a covered block does.
        isBeignBlown = true;
        Hub::emit(HubEvent::ThrowDynamite, DynamiteOrder{point, forward});
        return;
    }
    if (isBeignBlown || isDrilled || IsBlocked())
        return;
    StartDrill();
    auto self = std::static_pointer_cast<Block>(shared_from_this());
    Hub::emit(HubEvent::CreateDrill, DrillOrder{node().position(), forward, eng::Ref<Block>(self)});
}

Block* Block::ofShape(const eng::Collider& shape) {
    eng::Node* holder = shape.node().parent();
    eng::Node* blockNode = holder ? holder->parent() : nullptr;
    return blockNode ? blockNode->getComponent<Block>() : nullptr;
}

// Casts a ray outward from each ray point; a single hit on the Target layer covers the block.
// Empty ray points are skipped, so a block without any is never blocked.
bool Block::IsBlocked() const {
    auto& physics = scene().service<eng::PhysicsWorld>();
    static const eng::LayerMask targets = eng::layerMask({"Target"});
    eng::Vec3 forward = node().forward();
    for (const eng::NodeRef& point : rayPoints) {
        eng::Node* origin = point.get();
        if (origin && physics.raycast(origin->position(), forward, kRayLength, targets))
            return true;
    }
    return false;
}

bool Block::DoDamage(float damage) {
    if (IsBlocked())
        return false;
    StartDrill();
    health -= damage;
    if (health <= 0.0f) {
        DestroySequence();
        return true;
    }
    // With a health of 2, a hit of 1 leaves exactly 1, which is not below half, so the whole model
    // stays; a further 0.5 swaps it for the broken one.
    if (health < initialHealth * kBrokenLookShare) {
        setActive(model, false);
        setActive(brokenModel, true);
    }
    return false;
}

void Block::StartDrill() {
    drilledStartTime = now();
    isDrilled = true;
    setUpdating(true);
}

// Removal waits a second so that the effects can play, but `inner` is hidden at once, which keeps
// later queries from finding the dead block.
void Block::DestroySequence() {
    scene().remove(node(), kRemoveDelay);
    setActive(inner, false);
    if (eng::ParticleSystem* effect = destoryEffect.get())
        effect->play();
    throwChunks();
    if (Resource* held = resource.get())
        payOut(*held);
    // A breaking core must stop listening before it emits, or it would answer its own explosion.
    // The `exploded` test below keeps a core already caught in one from starting another.
    Hub::off(HubEvent::CoreExplosionBegin, HubCallback::bind(this, &Block::Explode));
    if (!exploded && isCore)
        Hub::emit(HubEvent::CoreExplosionBegin);
}

// The chunks spray along the block's outward axis, out of the hole it leaves.
void Block::throwChunks() {
    if (breakEffect < 0)
        return;
    if (auto effects = EffectHandler::Instance())
        effects->PlayEffect(static_cast<EffectType>(breakEffect), node().position(), node().rotation());
}

void Block::payOut(Resource& held) {
    auto store = DataHandler::Instance();
    if (!store)
        throw std::logic_error("Block: a resource pays out, but there is no persistent store");
    // The event carries the new coin total, not the amount gained: 100 stored coins and a value of
    // 5 send 105.
    Hub::emit(HubEvent::MoneyUpdate, Util::SaturatingAdd(store->GetInt(DataType::Coins), held.value));
    if (auto popups = CoinPopups::Instance())
        popups->Show(node().position(), node().forward(), held.value);
    if (eng::ParticleSystem* effect = held.destroyEffect.get())
        effect->play();
    setActive(held.model, false);
}

void Block::Explode(const std::any&) {
    exploded = true;
    ShakeTransform();
}

void Block::ShakeTransform() {
    startTime = now();
    strength = 1.0f;
    duration = Constants::CoreExplosionDuration;
    eng::Node& self = node();
    eng::Vec3 p = self.position();
    eng::Vec3 back = self.rotation() * eng::Vec3(0.0f, 0.0f, -1.0f);
    // The sinking is a tenth of the distance from the world origin, so a block 10 units out moves
    // 1 unit along its local negative z axis while the shaking lasts.
    scene()
        .service<eng::Tweens>()
        .move(self, p + back * (kSinkShare * glm::length(p)), duration)
        .ease(eng::Ease::InQuad);
    shakeStep();
}

void Block::shakeStep() {
    if (now() - startTime < duration) {
        scene().service<eng::Tweens>().shakeRotation(node(), kShakeStep, strength, kShakeVibrato,
                                                     kShakeRandomness, false);
        // Each step shakes harder than the one before: 1.0, 1.2, 1.4 and so on, until the duration
        // has passed.
        strength += kShakeGrowth;
        startRoutine(eng::Routine::after(kShakeStep, [this] { shakeStep(); }));
        return;
    }
    flyOff();
}

void Block::flyOff() {
    float flight = eng::Random::shared().range(0.3f, 0.7f);
    eng::Node& self = node();
    eng::Vec3 p = self.position();
    // The distance grows with the position: a block 10 units from the origin flies 10 * 1.2 + 20 =
    // 32 units. The random flight time keeps the blocks from leaving in step, and removal comes
    // 0.1 s after the flight's end.
    eng::Vec3 target = p + self.forward() * (glm::length(p) * 1.2f + 20.0f);
    scene().service<eng::Tweens>().move(self, target, flight).ease(eng::Ease::Linear);
    scene().remove(self, flight + 0.1f);
}

}  // namespace game
