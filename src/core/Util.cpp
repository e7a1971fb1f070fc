/*
 * Builds delayed actions on the engine's routines and does small sign and vector conversions.
 */
#include "core/Util.h"

#include <algorithm>
#include <cmath>

namespace game {

eng::Routine Util::Schedule(std::function<void()> action, float time) {
    return eng::Routine::after(time, std::move(action));
}

eng::Routine Util::EndOfFrame(std::function<void()> action) {
    return eng::Routine::endOfFrame(std::move(action));
}

float Util::SignedMax(float value1, float limit) {
    // With a limit of 5, -3 gives -5, -8 stays -8 and 0 gives 5.
    float magnitude = std::max(std::fabs(value1), limit);
    return value1 < 0.0f ? -magnitude : magnitude;
}

eng::Vec3 Util::V3(const eng::Vec2& vector) {
    return {vector.x, 0.0f, vector.y};
}

}  // namespace game
