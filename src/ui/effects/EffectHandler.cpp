/*
 * Builds a pool of stopped particle systems per catalogue entry and hands them out in turn.
 * created publishes the handler, start fills the pools, and both PlayEffect forms go through
 * takeNextCopy before restarting the copy at the wanted position. Until start has run the pools
 * are empty, so a play just logs an error.
 */
#include "ui/effects/EffectHandler.h"

#include "engine/platform/Log.h"
#include "engine/scene/JsonFields.h"
#include "engine/scene/Scene.h"

namespace game {

std::weak_ptr<EffectHandler> EffectHandler::instance_;

std::shared_ptr<EffectHandler> EffectHandler::Instance() {
    return instance_.lock();
}

void EffectHandler::created() {
    instance_ = std::static_pointer_cast<EffectHandler>(shared_from_this());
}

void EffectHandler::start() {
    for (const EffectData& entry : effects) {
        std::vector<eng::Ref<eng::ParticleSystem>> copies;
        for (int i = 0; i < entry.count; ++i) {
            auto node = scene().instantiate(entry.effectTemplate);
            // A null clone ends the filling of this kind and leaves its pool shorter or empty;
            // takeNextCopy treats an empty pool like an unknown kind.
            if (!node)
                break;
            auto effect = node->getShared<eng::ParticleSystem>();
            if (!effect)
                throw eng::ContentError("EffectHandler on " + Component::node().path() + ": the template " +
                                        entry.effectTemplate.name() + " has no ParticleSystem");
            // The copy starts later in this frame; it must wait to be played.
            effect->playOnStart = false;
            effect->stop();
            copies.emplace_back(effect);
        }
        // A later entry of the same type replaces the pool, the turn and the data of the earlier
        // one.
        effectsDict[entry.type] = std::move(copies);
        effectsIndex[entry.type] = 0;
        effectsData[entry.type] = entry;
    }
}

void EffectHandler::PlayEffect(EffectType type, const eng::Vec3& position) {
    if (eng::ParticleSystem* effect = takeNextCopy(type))
        effect->restart(position);
}

void EffectHandler::PlayEffect(EffectType type, const eng::Vec3& position, const eng::Quat& rotation) {
    if (eng::ParticleSystem* effect = takeNextCopy(type)) {
        effect->node().setRotation(rotation);
        effect->restart(position);
    }
}

eng::ParticleSystem* EffectHandler::takeNextCopy(EffectType type) {
    auto copies = effectsDict.find(type);
    if (copies == effectsDict.end() || copies->second.empty()) {
        eng::Log::error("EffectHandler: no effect of kind " + std::to_string(static_cast<int>(type)));
        return nullptr;
    }
    const int count = static_cast<int>(copies->second.size());
    int& index = effectsIndex[type];
    if (index >= count)
        index = 0;
    eng::ParticleSystem* effect = copies->second[static_cast<size_t>(index)].get();
    // With three copies the turn runs 0, 1, 2, 0, so a fourth play restarts the first copy whether
    // or not it has finished.
    index = index + 1 < count ? index + 1 : 0;
    return effect;
}

std::vector<eng::ParticleSystem*> EffectHandler::pool(EffectType type) const {
    std::vector<eng::ParticleSystem*> out;
    if (auto it = effectsDict.find(type); it != effectsDict.end())
        for (const auto& ref : it->second)
            out.push_back(ref.get());
    return out;
}

}  // namespace game
