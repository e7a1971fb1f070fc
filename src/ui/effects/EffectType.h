#pragma once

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

}  // namespace game
