#pragma once
// A stick of dynamite. It does nothing until someone throws it: then it flies along a curve to the
// tapped point, rests there a moment and blows up. The blast damages the exposed blocks around it and
// keeps blasting on the following frames while it keeps destroying blocks, so that it eats into the
// planet; a miner caught in it is flung off the planet.
//
// The stick never moves or blasts on its own: the thrower lights it, parents it where it should stay
// during the flight, and calls Throw. All positions of the flight are world positions.

#include <memory>
#include <vector>

#include "engine/audio/SoundSource.h"
#include "engine/math/Math.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Component.h"
#include "engine/scene/Refs.h"
#include "ui/effects/BlastReach.h"

namespace game {

class Block;

class Dynamite : public eng::ComponentOf<Dynamite> {
  public:
    static constexpr const char* kTypeName = "Dynamite";

    static constexpr float kFlightDuration = 1.0f;
    static constexpr float kRestOnTarget = 0.3f;
    // How far the curve's control points lie from the start, along the thrower's up and the target's up.
    static constexpr float kLaunchLean = 2.0f;
    static constexpr float kArrivalLean = 4.0f;
    static constexpr int kMaxBlastPasses = 5;
    static constexpr float kThrowAwaySpeed = 12.0f;

    float explosionRadius = 1.0f;
    float damage = 30.0f;
    bool canHurtCore = false;
    eng::NodeRef model;
    eng::Ref<eng::ParticleSystem> effect;
    eng::Ref<eng::ParticleSystem> fuseEffect;
    // Optional: the hiss of the burning fuse and the bang.
    eng::Ref<eng::SoundSource> fuseSound;
    eng::Ref<eng::SoundSource> explosionSound;
    // Optional: the mark of the landing spot and the blast's reach (a BlastReach), shown from the
    // moment the stick is meant for a target until it blows.
    eng::TemplateRef reachTemplate;

    void describe(eng::Fields& f) override;

    void LightFuse();
    // Shows where this stick will land and what its blast will reach; once per stick.
    void ShowReach(const eng::Vec3& target, const eng::Vec3& targetUp);
    BlastReach* reach() const { return reach_.get(); }
    // `up` is the thrower's upward direction; `target` and `targetUp` are the order's point and the
    // outward direction there. None is normalised: their lengths stretch the curve.
    void Throw(const eng::Vec3& up, const eng::Vec3& target, const eng::Vec3& targetUp);
    // The blast: one pass now, more on the following frames while passes destroy blocks, then the miner.
    void Blow();

  private:
    struct Flight {
        eng::Vec3 launchControl;
        eng::Vec3 arrivalControl;
        eng::Vec3 target;
    };
    struct Blast {
        std::vector<const Block*> hitBlocks;
        int passes = 0;
        bool destroyedBlock = false;
    };

    void turnTowards(const eng::Vec3& target, const eng::Vec3& up);
    void flyTo(const Flight& flight, float progress);
    void blowUp();
    void playExplosion();
    void playFuseSound();

    void blastPass(Blast& blast);
    void continueBlast(const std::shared_ptr<Blast>& blast);
    void damageBlock(Block& block, Blast& blast);
    void throwAwayMinerInReach();

    eng::Ref<BlastReach> reach_;
};

}  // namespace game
