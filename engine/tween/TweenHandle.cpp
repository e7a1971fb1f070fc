/*
 * Forwards calls to a tween that may be gone. Each method locks the weak pointer first, and the
 * shared pointer it gets keeps the tween alive until the call is over.
 */
#include "engine/tween/TweenHandle.h"

namespace eng {

TweenHandle& TweenHandle::ease(Ease ease) {
    // A sequence overrides setEase() to do nothing, so it stays linear.
    if (auto tween = lock())
        tween->setEase(ease);
    return *this;
}

TweenHandle& TweenHandle::delay(float seconds) {
    if (auto tween = lock())
        tween->setDelay(seconds);
    return *this;
}

TweenHandle& TweenHandle::from() {
    if (auto tween = lock())
        tween->useFromMode();
    return *this;
}

TweenHandle& TweenHandle::loops(int count, LoopType type) {
    if (auto tween = lock())
        tween->setLoops(count, type);
    return *this;
}

TweenHandle& TweenHandle::onStart(Callback<> callback) {
    if (auto tween = lock())
        tween->setOnStart(std::move(callback));
    return *this;
}

TweenHandle& TweenHandle::onUpdate(Callback<> callback) {
    if (auto tween = lock())
        tween->setOnUpdate(std::move(callback));
    return *this;
}

TweenHandle& TweenHandle::onComplete(Callback<> callback) {
    if (auto tween = lock())
        tween->setOnComplete(std::move(callback));
    return *this;
}

bool TweenHandle::isActive() const {
    auto tween = lock();
    return tween && tween->isActive();
}

void TweenHandle::kill(bool complete) {
    // The lock matters most here: completing runs callbacks, and the tween must outlive them.
    if (auto tween = lock())
        tween->kill(complete);
}

}  // namespace eng
