#pragma once
// Plays particle effects from fixed pools: every copy is made at start-up, and playing an effect moves
// and restarts the next copy of its kind, taking over the oldest one when all are busy.

#include <map>
#include <vector>

#include "engine/render/ParticleSystem.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "ui/EffectData.h"

namespace game {

class EffectHandler : public eng::ComponentOf<EffectHandler> {
  public:
    static constexpr const char* kTypeName = "EffectHandler";

    std::vector<EffectData> effects;

    void describe(eng::Fields& f) override { f.field("effects", effects); }
    void start() override;

    void PlayEffect(EffectType type, const eng::Vec3& position);

    // The pool of a kind (empty when the kind is not in the catalogue).
    std::vector<eng::ParticleSystem*> pool(EffectType type) const;

  private:
    std::map<EffectType, EffectData> effectsData;
    std::map<EffectType, std::vector<eng::Ref<eng::ParticleSystem>>> effectsDict;
    std::map<EffectType, int> effectsIndex;
};

}  // namespace game
