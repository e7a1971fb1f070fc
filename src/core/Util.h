#pragma once
// Small helpers shared by the whole game. The two timing helpers make routines that do nothing until a
// component starts them (component.startRoutine(Util::Schedule(...))); they then end with that component.

#include <functional>
#include <utility>

#include "engine/math/Math.h"
#include "engine/math/Random.h"
#include "engine/time/Routine.h"

namespace game {

class Util {
  public:
    // Runs `action` once, in the first frame after `time` seconds of game time; never in the frame that
    // started it, even for a time of 0.
    static eng::Routine Schedule(std::function<void()> action, float time);
    // Runs `action` once at the end of the current frame.
    static eng::Routine EndOfFrame(std::function<void()> action);

    // Reorders the elements with one draw per element from the shared generator, so a seed fixes the
    // order. Works on any array with size() and operator[].
    template <class Array>
    static Array& SuffleInPlace(Array& array) {
        int count = static_cast<int>(array.size());
        for (int i = 0; i < count; ++i) {
            int j = eng::Random::shared().range(i, count);
            using std::swap;
            swap(array[i], array[j]);
        }
        return array;
    }

    // The larger of |value1| and `limit`, with the sign of `value1` (0 counts as positive).
    static float SignedMax(float value1, float limit);
    // a + b, held at the ends of int's range instead of wrapping: sums of stored counts.
    static int SaturatingAdd(int a, int b);
    // A screen or joystick direction laid onto the horizontal plane: (x, 0, y).
    static eng::Vec3 V3(const eng::Vec2& vector);
};

}  // namespace game
