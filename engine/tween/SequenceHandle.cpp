/*
 * Checks what game code adds to a sequence before Sequence stores it. Each adding method first
 * asks openSequence() for a sequence that still takes items; those that add a tween then pass it
 * through addable(). If a check fails, nothing is added and the chain goes on with the same
 * handle.
 */
#include "engine/tween/SequenceHandle.h"

#include "engine/platform/Log.h"
#include "engine/tween/Sequence.h"

namespace eng {

// The sequence is kept under its own type as well, so its adding methods can be reached without a
// cast from the base's Tween pointer.
SequenceHandle::SequenceHandle(const std::shared_ptr<Sequence>& sequence)
    : TweenHandle(std::weak_ptr<Tween>(sequence)), sequence_(sequence) {}

std::shared_ptr<Sequence> SequenceHandle::openSequence() const {
    auto sequence = sequence_.lock();
    // A sequence that is gone or done is passed over silently; only one still alive but closed is
    // logged.
    if (!sequence || sequence->isDone())
        return nullptr;
    if (!sequence->isOpen()) {
        Log::error("A tween sequence that has started or sits in another sequence takes no more items");
        return nullptr;
    }
    return sequence;
}

std::shared_ptr<Tween> SequenceHandle::addable(const TweenHandle& handle) {
    auto tween = handle.lock();
    if (!tween || tween->isDone())
        return nullptr;
    if (tween->isNested() || tween->hasStarted()) {
        Log::error("A tween can join a sequence only once and before it starts");
        return nullptr;
    }
    return tween;
}

SequenceHandle& SequenceHandle::append(const TweenHandle& handle) {
    auto sequence = openSequence();
    if (!sequence)
        return *this;
    auto tween = addable(handle);
    // A fresh sequence passes both checks for itself, so this comparison is what keeps it from
    // holding a shared pointer to itself.
    if (tween && tween != sequence)
        sequence->append(tween);
    return *this;
}

SequenceHandle& SequenceHandle::join(const TweenHandle& handle) {
    auto sequence = openSequence();
    if (!sequence)
        return *this;
    auto tween = addable(handle);
    if (tween && tween != sequence)
        sequence->join(tween);
    return *this;
}

SequenceHandle& SequenceHandle::insert(float time, const TweenHandle& handle) {
    auto sequence = openSequence();
    if (!sequence)
        return *this;
    auto tween = addable(handle);
    if (tween && tween != sequence)
        sequence->insert(time, tween);
    return *this;
}

SequenceHandle& SequenceHandle::appendInterval(float seconds) {
    if (auto sequence = openSequence())
        sequence->appendInterval(seconds);
    return *this;
}

SequenceHandle& SequenceHandle::appendCallback(Callback<> callback) {
    // With no open sequence the callback is discarded without being called.
    if (auto sequence = openSequence())
        sequence->appendCallback(std::move(callback));
    return *this;
}

SequenceHandle& SequenceHandle::insertCallback(float time, Callback<> callback) {
    if (auto sequence = openSequence())
        sequence->insertCallback(time, std::move(callback));
    return *this;
}

}  // namespace eng
