#pragma once
// The payload of ThrowDynamite: where the stick should land and which way is out of the planet there.

#include "engine/math/Math.h"

namespace game {

struct DynamiteOrder {
    eng::Vec3 point{0.0f};
    eng::Vec3 up{0.0f};
};

}  // namespace game
