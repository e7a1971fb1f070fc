#pragma once

#include "engine/scene/Fields.h"

namespace game {

// Kinds of pooled particle effects. The chunks fly off a block as it breaks, one kind per look.
enum class EffectType {
    ButterflyCatch = 0,
    MonarchCatch = 1,
    BlueOneCatch = 2,
    WhiteOneCatch = 3,
    GrassChunks = 4,
    SoilChunks = 5,
    StoneChunks = 6,
    CrystalChunks = 7,
    MagmaChunks = 8,
    CoreChunks = 9,
};

// The names content files write; the numbers still read, so older files load.
inline std::span<const eng::EnumName> enumNames(EffectType) {
    static constexpr eng::EnumName kNames[] = {
        {"ButterflyCatch", static_cast<int>(EffectType::ButterflyCatch)},
        {"MonarchCatch", static_cast<int>(EffectType::MonarchCatch)},
        {"BlueOneCatch", static_cast<int>(EffectType::BlueOneCatch)},
        {"WhiteOneCatch", static_cast<int>(EffectType::WhiteOneCatch)},
        {"GrassChunks", static_cast<int>(EffectType::GrassChunks)},
        {"SoilChunks", static_cast<int>(EffectType::SoilChunks)},
        {"StoneChunks", static_cast<int>(EffectType::StoneChunks)},
        {"CrystalChunks", static_cast<int>(EffectType::CrystalChunks)},
        {"MagmaChunks", static_cast<int>(EffectType::MagmaChunks)},
        {"CoreChunks", static_cast<int>(EffectType::CoreChunks)},
    };
    return kNames;
}

}  // namespace game
