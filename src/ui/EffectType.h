#pragma once

namespace game {

// Kinds of pooled particle effects.
enum class EffectType { ButterflyCatch = 0, MonarchCatch = 1, BlueOneCatch = 2, WhiteOneCatch = 3 };

}  // namespace game
