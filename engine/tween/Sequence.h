#pragma once
// A timeline of tweens, pauses and callbacks, run as one tween. Its own progress is always linear:
// the tweens inside keep their own easing. Each tween inside reads its start value when the playhead
// first reaches it, so tweens appended one after another on the same value chain smoothly.
//
// The playhead moves forwards (and backwards in a Yoyo loop); every tween it passes is shown where
// it belongs, in time order (reverse order when going back), and callbacks fire when it passes them
// going forwards. When any tween inside loses its node, the whole sequence stops silently.

#include <memory>
#include <vector>

#include "engine/tween/Tween.h"

namespace eng {

class Sequence : public Tween {
  public:
    Sequence();

    void setEase(Ease) override {}
    bool targetsAlive() const override;

    // Whether tweens can still be added: not started and not inside another sequence.
    bool isOpen() const { return !hasStarted() && !isNested(); }
    // Places `tween` at `time`; join places it at the start of the last item added.
    void insert(double time, std::shared_ptr<Tween> tween);
    void append(std::shared_ptr<Tween> tween) { insert(duration(), std::move(tween)); }
    void join(std::shared_ptr<Tween> tween) { insert(lastStart_, std::move(tween)); }
    void appendInterval(float seconds);
    void insertCallback(double time, Callback<> callback);
    void appendCallback(Callback<> callback) { insertCallback(duration(), std::move(callback)); }

  protected:
    void applyPosition(double position) override;
    void restartLoop() override;

  private:
    struct Item {
        double start;
        double end;
        std::shared_ptr<Tween> tween;  // or a callback
        Callback<> callback;
    };

    void extendTo(double end);
    void moveForward(double from, double to);
    void moveBack(double from, double to);

    std::vector<Item> items_;  // in the order added; stable-sorted by start when played
    double lastStart_ = 0.0;
    double head_ = -1.0;  // before everything until the first step
    bool sorted_ = false;
};

}  // namespace eng
