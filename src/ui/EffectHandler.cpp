/*
 * Keeps a ring of ready-made particle systems for each effect type. start() fills three maps under
 * the same key (the copies, the next index and the entry), and PlayEffect() restarts the copy at
 * the index, then moves the index on. A type listed twice keeps the later entry's pool.
 */
#include "ui/EffectHandler.h"

#include "engine/platform/Log.h"
#include "engine/scene/Scene.h"

namespace game {

void EffectHandler::start() {
    for (const EffectData& entry : effects) {
        std::vector<eng::Ref<eng::ParticleSystem>> copies;
        for (int i = 0; i < entry.count; ++i) {
            auto node = scene().instantiate(entry.effectTemplate);
            if (!node)
                break;
            auto effect = node->getShared<eng::ParticleSystem>();
            if (!effect) {
                eng::Log::error("EffectHandler: template \"" + entry.effectTemplate.name() +
                                "\" has no ParticleSystem");
                // Copies made before the failure stay in the pool; with none, PlayEffect() logs an
                // error and plays nothing.
                break;
            }
            // The copy starts later in this frame; it must wait to be played.
            effect->playOnStart = false;
            effect->stop();
            copies.emplace_back(effect);
        }
        effectsDict[entry.type] = std::move(copies);
        effectsIndex[entry.type] = 0;
        effectsData[entry.type] = entry;
    }
}

void EffectHandler::PlayEffect(EffectType type, const eng::Vec3& position) {
    auto copies = effectsDict.find(type);
    if (copies == effectsDict.end() || copies->second.empty()) {
        eng::Log::error("EffectHandler: no effect of kind " + std::to_string(static_cast<int>(type)));
        return;
    }
    int& index = effectsIndex[type];
    if (index >= static_cast<int>(copies->second.size()))
        index = 0;
    // An empty reference is skipped, but the index still moves on, so the next call tries another
    // copy. With three copies the order is 0, 1, 2, 0.
    if (auto* effect = copies->second[static_cast<size_t>(index)].get())
        effect->restart(position);
    index = index + 1 < static_cast<int>(copies->second.size()) ? index + 1 : 0;
}

std::vector<eng::ParticleSystem*> EffectHandler::pool(EffectType type) const {
    std::vector<eng::ParticleSystem*> out;
    if (auto it = effectsDict.find(type); it != effectsDict.end())
        for (const auto& ref : it->second)
            out.push_back(ref.get());
    return out;
}

}  // namespace game
