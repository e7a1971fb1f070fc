#include "mining/Dynamite.h"

#include <algorithm>

#include "core/Hub.h"
#include "core/Util.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/JsonFields.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/tween/Tweens.h"
#include "mining/Block.h"
#include "mining/Player.h"

namespace game {

namespace {

eng::LayerMask targetLayer() {
    static const eng::LayerMask mask = eng::PhysicsWorld::layerMask({"Target"});
    return mask;
}

eng::LayerMask playerLayer() {
    static const eng::LayerMask mask = eng::PhysicsWorld::layerMask({"Player"});
    return mask;
}

eng::Vec3 cubicBezier(const eng::Vec3& p0, const eng::Vec3& p1, const eng::Vec3& p2, const eng::Vec3& p3,
                      float t) {
    float u = 1.0f - t;
    return u * u * u * p0 + 3.0f * u * u * t * p1 + 3.0f * u * t * t * p2 + t * t * t * p3;
}

}  // namespace

void Dynamite::describe(eng::Fields& f) {
    f.field("explosionRadius", explosionRadius);
    f.field("damage", damage);
    f.field("canHurtCore", canHurtCore);
    f.field("model", model);
    f.field("effect", effect);
    f.field("fuseEffect", fuseEffect);
    f.field("fuseSound", fuseSound);
    f.field("explosionSound", explosionSound);
    f.field("reachTemplate", reachTemplate);
}

void Dynamite::LightFuse() {
    if (fuseEffect)
        fuseEffect->play();
    playFuseSound();
}

// The reach stands on its own at the top of the scene, since the stick it marks flies away from the
// spot; it answers to the stick and goes with it.
void Dynamite::ShowReach(const eng::Vec3& target, const eng::Vec3& targetUp) {
    if (!reachTemplate || reach_)
        return;
    auto marker = scene().instantiate(reachTemplate);
    auto reach = marker->getShared<BlastReach>();
    if (!reach)
        throw eng::ContentError("Dynamite: the reach template " + reachTemplate.name() +
                                " has no BlastReach");
    reach->Aim(target, targetUp, explosionRadius, weak_from_this());
    reach_ = reach;
}

void Dynamite::Throw(const eng::Vec3& up, const eng::Vec3& target, const eng::Vec3& targetUp) {
    ShowReach(target, targetUp);
    // Both control points hang off the start, so the arrival control is not near the target: the stick
    // rises first and then swings down onto it.
    eng::Vec3 start = node().position();
    Flight flight{start + kLaunchLean * up, start + kArrivalLean * targetUp, target};
    playFuseSound();
    turnTowards(target, up);

    auto& tweens = scene().service<eng::Tweens>();
    auto path = tweens.value(*this, 0.0f, 1.0f, kFlightDuration,
                             [this, flight](float progress) { flyTo(flight, progress); });
    tweens.sequence()
        .append(path)
        .appendInterval(kRestOnTarget)
        .appendCallback(eng::Callback<>::bind(this, &Dynamite::blowUp));
}

void Dynamite::turnTowards(const eng::Vec3& target, const eng::Vec3& up) {
    eng::Vec3 start = node().position();
    eng::Quat facing = eng::lookRotation(glm::normalize(target - start), up);
    scene().service<eng::Tweens>().rotate(node(), facing, kFlightDuration);
}

// The curve starts where the stick is now, not where it was thrown from, so the path keeps bending
// towards the target and ends exactly on it.
void Dynamite::flyTo(const Flight& flight, float progress) {
    node().setPosition(
        cubicBezier(node().position(), flight.launchControl, flight.arrivalControl, flight.target, progress));
}

void Dynamite::blowUp() {
    if (BlastReach* shown = reach_.get())
        scene().remove(shown->node());
    Blow();
    if (model)
        model->setActive(false);
    if (fuseEffect)
        fuseEffect->node().setActive(false);
    if (fuseSound)
        fuseSound->stop();
    playExplosion();
    if (explosionSound)
        explosionSound->play();
    float effectDuration = effect ? effect->duration : 0.0f;
    startRoutine(Util::Schedule([this] { scene().remove(node()); }, effectDuration));
}

// The explosion is made of layers (flash, fire, smoke, chunks) below one effect, whose own duration
// covers them all.
void Dynamite::playExplosion() {
    if (!effect)
        return;
    std::vector<eng::ParticleSystem*> layers;
    effect->node().getComponentsInChildren(layers);
    for (eng::ParticleSystem* layer : layers)
        layer->play();
}

void Dynamite::playFuseSound() {
    if (fuseSound && !fuseSound->isPlaying())
        fuseSound->play();
}

void Dynamite::Blow() {
    Hub::emit(HubEvent::DynamiteExplosion);
    auto blast = std::make_shared<Blast>();
    blastPass(*blast);
    continueBlast(blast);
}

// A pass that destroyed a block may have uncovered others, so the blast goes on in the next frame,
// at most kMaxBlastPasses passes in all; then the miner's turn comes.
void Dynamite::continueBlast(const std::shared_ptr<Blast>& blast) {
    if (!blast->destroyedBlock) {
        throwAwayMinerInReach();
        return;
    }
    startRoutine(eng::Routine::nextFrame([this, blast] {
        ++blast->passes;
        if (blast->passes >= kMaxBlastPasses) {
            throwAwayMinerInReach();
            return;
        }
        blastPass(*blast);
        continueBlast(blast);
    }));
}

void Dynamite::blastPass(Blast& blast) {
    blast.destroyedBlock = false;
    auto shapes =
        scene().service<eng::PhysicsWorld>().overlapSphere(node().position(), explosionRadius, targetLayer());
    for (eng::Collider* shape : shapes)
        if (Block* block = Block::ofShape(*shape))
            damageBlock(*block, blast);
}

// A block joins the list before it is damaged, so the later passes of this blast leave it alone; a
// covered block stays off the list and can be damaged once a later pass has uncovered it.
void Dynamite::damageBlock(Block& block, Blast& blast) {
    if (!canHurtCore && block.isCore)
        return;
    if (std::find(blast.hitBlocks.begin(), blast.hitBlocks.end(), &block) != blast.hitBlocks.end())
        return;
    if (block.CanDig())
        blast.hitBlocks.push_back(&block);
    if (block.DoDamage(damage))
        blast.destroyedBlock = true;
}

void Dynamite::throwAwayMinerInReach() {
    auto shapes =
        scene().service<eng::PhysicsWorld>().overlapSphere(node().position(), explosionRadius, playerLayer());
    if (shapes.empty())
        return;
    eng::Node* rig = shapes.front()->node().parent();
    Player* miner = rig ? rig->getComponent<Player>() : nullptr;
    if (!miner)
        return;
    eng::Node* body = miner->body ? miner->body.get() : &shapes.front()->node();
    eng::Vec3 away = glm::normalize(body->position() - node().position());
    miner->ThrowAway(away, kThrowAwaySpeed);
}

}  // namespace game
