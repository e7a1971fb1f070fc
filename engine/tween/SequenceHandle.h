#pragma once
// A weak handle to a sequence: a timeline of tweens, pauses and callbacks that runs as one tween
// (linearly; the tweens inside keep their easing). Fill it right after creating it: a sequence that
// has started, or that sits inside another sequence, takes nothing more. A tween can be in one
// sequence only and must not have started; set its easing, delay and loops before adding it (its place
// on the timeline is fixed then), and control it through the sequence from then on. Endless loops
// count as one loop inside a sequence.

#include "engine/tween/TweenHandle.h"

namespace eng {

class Sequence;

class SequenceHandle : public TweenHandle {
  public:
    SequenceHandle() = default;
    explicit SequenceHandle(const std::shared_ptr<Sequence>& sequence);

    // After everything added so far.
    SequenceHandle& append(const TweenHandle& tween);
    // At the same time as the last tween, interval or callback added.
    SequenceHandle& join(const TweenHandle& tween);
    // At `time` seconds from the sequence's start.
    SequenceHandle& insert(float time, const TweenHandle& tween);
    // A pause after everything added so far.
    SequenceHandle& appendInterval(float seconds);
    // A call after everything added so far (or at `time`).
    SequenceHandle& appendCallback(Callback<> callback);
    SequenceHandle& insertCallback(float time, Callback<> callback);

  private:
    std::shared_ptr<Sequence> openSequence() const;
    static std::shared_ptr<Tween> addable(const TweenHandle& tween);

    std::weak_ptr<Sequence> sequence_;
};

}  // namespace eng
