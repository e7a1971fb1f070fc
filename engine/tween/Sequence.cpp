/*
 * Plays a list of timed items by moving a playhead, head_, across them. The Tween base hands
 * applyPosition() a position through one loop; it becomes a time on the timeline, and
 * moveForward() or moveBack() steps the items between the old head and the new one. Adding an item
 * clears sorted_, so the next step sorts the list first.
 */
#include "engine/tween/Sequence.h"

#include <algorithm>

namespace eng {

namespace {

// The playhead is a sum of frame durations; a point it reaches within this is taken as reached, and
// the window of each step is shifted by it so that no point is passed twice.
constexpr double kTimeEpsilon = 1e-7;

}  // namespace

Sequence::Sequence() : Tween(TweenOwner(), 0.0f, Ease::Linear) {}

bool Sequence::targetsAlive() const {
    return std::all_of(items_.begin(), items_.end(),
                       [](const Item& item) { return !item.tween || item.tween->targetsAlive(); });
}

void Sequence::extendTo(double end) {
    if (end > duration())
        setDuration(end);
}

void Sequence::insert(double time, std::shared_ptr<Tween> tween) {
    time = std::max(0.0, time);
    // A tween with a 0.5 s delay and two 1 s loops, placed at 2, ends at 2 + 0.5 + 2 = 4.5.
    double end = time + tween->fullDuration();
    tween->nestIn(shared_from_this());
    items_.push_back({time, end, std::move(tween), {}});
    lastStart_ = time;
    extendTo(end);
    sorted_ = false;
}

void Sequence::appendInterval(float seconds) {
    // Taken before the duration grows, so a join() after the pause starts together with it.
    lastStart_ = duration();
    extendTo(duration() + std::max(0.0, static_cast<double>(seconds)));
}

void Sequence::insertCallback(double time, Callback<> callback) {
    time = std::max(0.0, time);
    items_.push_back({time, time, nullptr, std::move(callback)});
    lastStart_ = time;
    extendTo(time);
    sorted_ = false;
}

void Sequence::applyPosition(double position) {
    if (!sorted_) {
        // Stable, so items with equal starts run in the order they were added.
        std::stable_sort(items_.begin(), items_.end(),
                         [](const Item& a, const Item& b) { return a.start < b.start; });
        sorted_ = true;
    }
    double to = position >= 1.0 ? duration() : position * duration();
    if (to >= head_)
        moveForward(head_, to);
    else
        moveBack(head_, to);
    head_ = to;
}

void Sequence::moveForward(double from, double to) {
    for (size_t i = 0; i < items_.size(); ++i) {
        // A copy keeps the item alive through its callbacks.
        Item item = items_[i];
        if (item.tween) {
            // A tween ending at 0.5 still gets a step when the head moves from 0.4 to 0.6, which
            // shows it at its end.
            if (from + kTimeEpsilon < item.end && to + kTimeEpsilon >= item.start)
                item.tween->goTo(to - item.start);
        } else if (from + kTimeEpsilon < item.start && item.start <= to + kTimeEpsilon) {
            item.callback();
        }
        if (isDone() || !targetsAlive())
            return;
    }
}

void Sequence::moveBack(double from, double to) {
    for (size_t i = items_.size(); i-- > 0;) {
        Item item = items_[i];
        if (item.tween && item.tween->hasStarted() && to <= item.end && from > item.start)
            item.tween->goTo(std::max(0.0, to - item.start));
        if (isDone() || !targetsAlive())
            return;
    }
}

void Sequence::restartLoop() {
    // Backwards, so that of several tweens on one value the earliest writes last: after 0 to 10
    // and 10 to 20, the value is back at 0.
    for (size_t i = items_.size(); i-- > 0;) {
        Item item = items_[i];
        if (item.tween && item.tween->hasStarted())
            item.tween->goTo(0.0);
    }
    // Below zero, so that items at time 0 are passed again in the new loop.
    head_ = -1.0;
}

}  // namespace eng
