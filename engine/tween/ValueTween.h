#pragma once
// A tween of one value read and written through a getter and a setter: a float, a vector, a colour or
// a rotation (rotations turn the shortest way). Node tweens are value tweens whose getter and setter
// reach the node; they run only while the owner is alive, so a removed node is never touched.

#include <functional>

#include "engine/math/Math.h"
#include "engine/tween/Tween.h"

namespace eng {

inline float interpolate(float a, float b, float t) {
    return a + (b - a) * t;
}
inline Vec3 interpolate(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * t;
}
inline Vec4 interpolate(const Vec4& a, const Vec4& b, float t) {
    return a + (b - a) * t;
}
inline Quat interpolate(const Quat& a, const Quat& b, float t) {
    return slerpShortest(a, b, t);
}

template <class T>
class ValueTween : public Tween {
  public:
    ValueTween(TweenOwner owner, std::function<T()> get, std::function<void(T)> set, T end, float duration,
               Ease ease)
        : Tween(std::move(owner), duration, ease), get_(std::move(get)), set_(std::move(set)), end_(end) {}

    // Fixes the start value instead of reading it when the tween starts.
    void setStart(T start) {
        start_ = start;
        hasStart_ = true;
    }

    void useFromMode() override {
        if (hasStarted() || !targetsAlive())
            return;
        T given = end_;
        end_ = get_();
        setStart(given);
        set_(given);
    }

  protected:
    void begin() override {
        if (!hasStart_)
            setStart(get_());
    }

    void applyPosition(double position) override {
        if (!targetsAlive())
            return;
        if (position >= 1.0)
            set_(end_);
        else if (position <= 0.0)
            set_(start_);
        else
            set_(interpolate(start_, end_, eased(static_cast<float>(position))));
    }

  private:
    std::function<T()> get_;
    std::function<void(T)> set_;
    T start_{};
    T end_;
    bool hasStart_ = false;
};

}  // namespace eng
