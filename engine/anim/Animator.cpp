/*
 * Plays one keyframe clip at a time on the nodes below the animator. A start resolves the state's
 * clip, resets the playhead, binds each track to its node and applies the pose of time 0. Each
 * update then moves the playhead by scaled game time, fires the events it crosses and only
 * afterwards samples the tracks, so receivers run before the frame's new pose is set. Receivers
 * may restart playback or remove the node in the middle of this, which the serial number and the
 * locally held pointers account for.
 */
#include "engine/anim/Animator.h"

#include <algorithm>

#include "engine/anim/AnimationEventReceiver.h"
#include "engine/anim/ClipLibrary.h"
#include "engine/platform/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/JsonFields.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace eng {

// Playback fields keep their defaults, so the copy's own start() plays its default state; the
// clips themselves are shared, being const.
Animator::Animator(const Animator& other)
    : ComponentOf<Animator>(other),
      states(other.states),
      defaultState(other.defaultState),
      speed(other.speed),
      eventTarget(other.eventTarget),
      clips_(other.clips_) {}

void Animator::describe(Fields& f) {
    f.field("states", states);
    f.field("defaultState", defaultState);
    f.field("speed", speed);
    f.field("eventTarget", eventTarget);
}

void Animator::start() {
    if (current_.empty() && !defaultState.empty())
        play(defaultState);
}

void Animator::update() {
    if (!clip_)
        return;
    // A negative speed counts as 0: the playhead never runs backwards.
    auto keepAlive = shared_from_this();  // a receiver may remove this animator's node at once
    advance(engine().clock().deltaTime() * std::max(speed, 0.0f));
}

bool Animator::play(std::string_view state) {
    if (clip_ && state == current_)
        return true;
    return playFromStart(state);
}

bool Animator::playFromStart(std::string_view state) {
    // Resolved before any member changes, so a failed lookup leaves the current state playing.
    auto clip = clipFor(state);
    if (!clip)
        return false;
    current_ = std::string(state);
    clip_ = std::move(clip);
    time_ = 0.0f;
    passes_ = 0;
    passBegins_ = true;
    finished_ = false;
    // Bumped even when the same state restarts, since the old pass's remaining events must be
    // dropped then too.
    ++serial_;
    bindTracks();
    applyPose();
    return true;
}

void Animator::addState(std::string name, std::shared_ptr<const AnimationClip> clip) {
    // Forgetting an earlier failure lets the name play again. A clip already playing is held by
    // clip_ and runs on until the next start.
    failedStates_.erase(name);
    clips_[std::move(name)] = std::move(clip);
}

bool Animator::hasState(std::string_view state) const {
    if (clips_.find(state) != clips_.end())
        return true;
    return std::any_of(states.begin(), states.end(), [&](const AnimatorState& s) { return s.name == state; });
}

float Animator::normalizedTime() const {
    if (!clip_)
        return 0.0f;
    return static_cast<float>(passes_) + time_ / clip_->length;
}

std::shared_ptr<const AnimationClip> Animator::clipFor(std::string_view state) {
    // Clips added in code or loaded before win over an entry of the same name in `states`.
    if (auto it = clips_.find(state); it != clips_.end())
        return it->second;
    auto entry =
        std::find_if(states.begin(), states.end(), [&](const AnimatorState& s) { return s.name == state; });
    if (entry == states.end()) {
        Log::error(owner() + ": no state \"" + std::string(state) + "\"");
        return nullptr;
    }
    if (failedStates_.contains(state))
        return nullptr;
    try {
        auto clip = engine().clips().load(entry->clip);
        clips_.emplace(entry->name, clip);
        return clip;
    } catch (const ContentError& e) {
        // Reported once: the state stays unplayable, and the game goes on without its animation.
        failedStates_.insert(entry->name);
        Log::error(owner() + ": state \"" + entry->name + "\": " + e.what());
        return nullptr;
    }
}

void Animator::bindTracks() {
    // Bindings stay parallel to the clip's tracks; a track without a node keeps an empty one,
    // which applyPose skips.
    bindings_.assign(clip_->tracks.size(), NodeRef{});
    for (size_t i = 0; i < clip_->tracks.size(); ++i) {
        const std::string& path = clip_->tracks[i].nodePath;
        if (Node* target = node().find(path)) {
            bindings_[i] = target->shared_from_this();
        } else if (reported_.insert(clip_->name + "/" + path).second) {
            Log::error(owner() + ": clip \"" + clip_->name + "\" animates \"" + path +
                       "\", which is not below the animator");
        }
    }
}

void Animator::advance(float seconds) {
    if (finished_)
        return;
    const uint64_t serial = serial_;
    const float length = clip_->length;
    float from = time_;
    float to = time_ + seconds;
    bool includeFrom = passBegins_;
    // Cleared before events fire: a receiver that restarts playback sets it again, and that must
    // survive.
    passBegins_ = false;
    // With a looping clip of 0.8 s at 0.7 and a step of 1.0, `to` is 1.7: the first round fires
    // (0.7, 0.8], the second [0, 0.8] with `to` at 0.9, the third [0, 0.1], ending at 0.1 with two
    // more passes counted.
    while (true) {
        if (!fireEvents(from, std::min(to, length), includeFrom, serial))
            return;
        if (to < length) {
            time_ = to;
            break;
        }
        if (!clip_->loop || length <= 0.0f) {
            time_ = length;
            finished_ = true;
            break;
        }
        // The playhead wraps: the next pass begins, and its events at time 0 are due now.
        to -= length;
        from = 0.0f;
        includeFrom = true;
        time_ = 0.0f;
        ++passes_;
    }
    applyPose();
}

bool Animator::fireEvents(float from, float to, bool includeFrom, uint64_t serial) {
    // Held here: a receiver may switch to another clip while this one's events are being read.
    const auto clip = clip_;
    for (const AnimationEvent& event : clip->events) {
        if (event.time > to)
            break;
        // An event exactly at `from` already fired in the previous step, unless a pass begins
        // here.
        if (event.time < from || (event.time == from && !includeFrom))
            continue;
        time_ = event.time;
        dispatch(event);
        // The serial catches a restart, the other two checks the loss of the node; the caller then
        // leaves time_ and the pose alone.
        if (serial_ != serial || !hasNode() || node().isRemoved())
            return false;
    }
    return true;
}

void Animator::dispatch(const AnimationEvent& event) {
    Node* target = eventTarget ? eventTarget.get() : &node();
    // Copied: a receiver may add or remove components while the event is handed round.
    auto components = target->components();
    bool received = false;
    for (const auto& component : components) {
        auto* receiver = dynamic_cast<AnimationEventReceiver*>(component.get());
        if (!receiver || !component->enabled())
            continue;
        receiver->onAnimationEvent(event);
        // Counts any enabled receiver, even one that ignores this name.
        received = true;
    }
    if (!received && reported_.insert("event/" + event.name).second)
        Log::error(owner() + ": nothing on \"" + target->path() + "\" receives the event \"" + event.name +
                   "\"");
}

void Animator::applyPose() {
    for (size_t i = 0; i < clip_->tracks.size(); ++i) {
        Node* target = bindings_[i].get();
        if (!target)
            continue;
        const AnimationTrack& track = clip_->tracks[i];
        switch (track.property) {
            case TrackProperty::Position:
                target->setLocalPosition(track.sampleVector(time_));
                break;
            case TrackProperty::Rotation:
                target->setLocalRotation(track.sampleRotation(time_));
                break;
            case TrackProperty::Scale:
                target->setLocalScale(track.sampleVector(time_));
                break;
        }
    }
}

std::string Animator::owner() const {
    return std::string("Animator on \"") + (hasNode() ? node().path() : std::string("?")) + "\"";
}

}  // namespace eng
