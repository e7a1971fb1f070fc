#pragma once
// Easing curves: how a tween's progress through its duration maps to progress through its values.
// The formulas are the standard (Penner) ones; every curve maps 0 to 0 and 1 to 1 exactly.

namespace eng {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InBounce,
    OutBounce,
    OutBack,  // overshoots the end a little before settling on it
};

// The eased progress for `t` in [0, 1] (values outside are clamped).
float easeAt(Ease ease, float t);

}  // namespace eng
