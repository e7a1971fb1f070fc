#pragma once
// One hexagonal, pentagonal or core piece of a planet. The pickaxe and dynamite wear its health down;
// below half it shows its broken look, at zero it breaks, pays the coins of the resource it hides and
// goes away a second later. Breaking the core starts the core explosion, which every remaining block
// answers by sinking, shaking and flying off. A tapped block orders dynamite or a drill.
//
// Template layout the rest of the game relies on: the block's forward axis points out of the planet;
// its physics shapes (layer "Target") sit two levels below the block's node, under `inner`, so hiding
// `inner` takes a broken block out of every query.

#include <any>
#include <memory>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Refs.h"
#include "mining/Target.h"
#include "planet/Resource.h"

namespace game {

class Block : public Target {
  public:
    static constexpr const char* kTypeName = "Block";

    float initialHealth = 2.0f;
    bool isCore = false;
    bool isPenta = false;
    std::vector<eng::NodeRef> rayPoints;
    eng::Ref<Resource> resource;
    eng::NodeRef inner;
    eng::NodeRef model;
    eng::NodeRef brokenModel;
    eng::Ref<eng::ParticleSystem> destoryEffect;
    // The kind (an EffectType) of the scene's pooled chunks that fly off as the block breaks; -1: none.
    int breakEffect = -1;

    std::string_view typeName() const override { return kTypeName; }
    std::shared_ptr<eng::Component> clone() const override { return std::make_shared<Block>(*this); }
    bool hasUpdate() const override { return eng::overridesUpdate<Block>(); }
    void describe(eng::Fields& f) override;
    void start() override;
    void update() override;

    // The block a physics shape belongs to (two levels up, see above), or nullptr.
    static Block* ofShape(const eng::Collider& shape);

    void OnClick(const eng::Vec3& point) override;
    // True when another block lies further out over this one.
    bool IsBlocked() const;
    bool CanDig() const { return !IsBlocked(); }
    // True if and only if this call broke the block. A blocked block ignores damage entirely.
    bool DoDamage(float damage);
    void StartDrill();
    void CancelDrill() { isDrilled = false; }
    void SetResource(const std::shared_ptr<Resource>& r) { resource = r; }
    // The core explosion has reached this block.
    void Explode(const std::any& payload);

    float currentHealth() const { return health; }
    bool wasExploded() const { return exploded; }
    bool drilling() const { return isDrilled; }
    bool beingBlown() const { return isBeignBlown; }
    float drillingSince() const { return drilledStartTime; }

    static constexpr float kBrokenLookShare = 0.5f;
    static constexpr float kRayLength = 9999.0f;
    static constexpr float kRemoveDelay = 1.0f;

  private:
    void DestroySequence();
    void throwChunks();
    void payOut(Resource& held);
    // The shake routine: one step per tenth of a second while the explosion lasts, then the fly-off.
    void ShakeTransform();
    void shakeStep();
    void flyOff();
    float now() const;

    float health = 0.0f;
    bool exploded = false;
    bool isDrilled = false;
    bool isBeignBlown = false;
    float drilledStartTime = 0.0f;
    float drillingStopDelay = 0.3f;

    float startTime = 0.0f;
    float strength = 1.0f;
    float duration = 0.0f;
};

}  // namespace game
