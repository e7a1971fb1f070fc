#pragma once
#include "engine/math/Math.h"

namespace game {

// What a touch listener learns about the followed touch. Positions are screen pixels (bottom-left
// origin); deltas are in screen widths, vertical ones too, so a drag of one width has length 1 whichever
// way it goes.
struct TouchData {
    eng::Vec2 startPosition{0.0f};
    eng::Vec2 currentPosition{0.0f};
    eng::Vec2 relativeTotalDelta{0.0f};  // (currentPosition - startPosition) / screen width
    eng::Vec2 relativeDelta{0.0f};       // movement since the previous frame / screen width
};

}  // namespace game
