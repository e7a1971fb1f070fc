/*
 * Wraps the engine's one-shot routine factories and adds stateless arithmetic for sign, overflow
 * and axis handling.
 */
#include "core/Util.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {

eng::Routine Util::Schedule(std::function<void()> action, float time) {
    return eng::Routine::after(time, std::move(action));
}

eng::Routine Util::EndOfFrame(std::function<void()> action) {
    return eng::Routine::endOfFrame(std::move(action));
}

float Util::SignedMax(float value1, float limit) {
    float magnitude = std::max(std::fabs(value1), limit);
    // The sign returns last: -0.2 with limit 0.5 gives -0.5.
    return value1 < 0.0f ? -magnitude : magnitude;
}

int Util::SaturatingAdd(int a, int b) {
    int sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    // Only operands of equal sign can overflow, so b's sign alone picks the end.
    return b > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}

eng::Vec3 Util::V3(const eng::Vec2& vector) {
    return {vector.x, 0.0f, vector.y};
}

}  // namespace game
