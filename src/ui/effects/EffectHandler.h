#pragma once
// Plays particle effects from fixed pools: every copy is made at start-up, and playing an effect moves
// and restarts the next copy of its kind, taking over the oldest one when all are busy. Things that are
// cloned by the hundred (blocks) reach the scene's handler through Instance() instead of each carrying
// an effect of its own.

#include <map>
#include <memory>
#include <vector>

#include "engine/render/ParticleSystem.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "ui/effects/EffectData.h"

namespace game {

class EffectHandler : public eng::ComponentOf<EffectHandler> {
  public:
    static constexpr const char* kTypeName = "EffectHandler";

    std::vector<EffectData> effects;

    // The handler of the scene loaded last; none before it is created.
    static std::shared_ptr<EffectHandler> Instance();

    void describe(eng::Fields& f) override { f.field("effects", effects); }
    void created() override;
    void start() override;

    void PlayEffect(EffectType type, const eng::Vec3& position);
    // The same, the copy turned to `rotation` first (an effect that sprays along its node's axis).
    void PlayEffect(EffectType type, const eng::Vec3& position, const eng::Quat& rotation);

    // The pool of a kind (empty when the kind is not in the catalogue).
    std::vector<eng::ParticleSystem*> pool(EffectType type) const;

  private:
    // The copy whose turn it is, the turn moved on; nullptr (and an error line) for a kind with none.
    eng::ParticleSystem* takeNextCopy(EffectType type);

    static std::weak_ptr<EffectHandler> instance_;

    std::map<EffectType, EffectData> effectsData;
    std::map<EffectType, std::vector<eng::Ref<eng::ParticleSystem>>> effectsDict;
    std::map<EffectType, int> effectsIndex;
};

}  // namespace game
