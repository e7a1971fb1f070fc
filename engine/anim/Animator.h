#pragma once
// The animation player: plays one state at a time, by name. Each state is a keyframe clip; the
// animator samples the clip's tracks onto the nodes below it every frame, on game time, and hands the
// clip's events to the receivers on its event target as the playhead reaches them.
//
// Playing:
//   play(state)          switches to `state` and starts it from its beginning; playing the state
//                        that is already current changes nothing (a finished non-looping clip stays
//                        on its last pose), as a standard engine's Play does.
//   playFromStart(state) always starts from the beginning, also for the current state.
// A switch takes effect at once (the pose of time 0 is applied); the animator's next update begins the
// pass, so events at time 0 fire there.
//
// Events fire exactly once per pass of the clip, in time order, when the playhead reaches their time:
// an event at 0 at the start of each pass (the first one and every loop), an event at the clip's length
// at the end of each pass, also for a non-looping clip, which then holds its last pose. A long frame
// fires every event it crosses, over as many loops as it spans. While a receiver runs, time() reads the
// event's time; if a receiver switches the state, the old clip's remaining events are not fired.
//
// Receivers: the enabled components of `eventTarget` (this node when unset) that implement
// AnimationEventReceiver; see that header.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/scene/Component.h"

namespace eng {

// A state of an animator: its name and its clip file (relative to the content folder).
struct AnimatorState {
    std::string name;
    std::string clip;

    void describe(Fields& f) {
        f.field("name", name);
        f.field("clip", clip);
    }
};

class Animator : public ComponentOf<Animator> {
  public:
    static constexpr const char* kTypeName = "Animator";

    std::vector<AnimatorState> states;
    std::string defaultState;  // played when the animator starts, unless a state was played before
    float speed = 1.0f;        // playback rate; 0 holds the pose
    NodeRef eventTarget;       // where events go; unset: this node

    Animator() = default;
    // A clone gets the designer's set-up and no playback.
    Animator(const Animator& other);

    void describe(Fields& f) override;
    void start() override;
    void update() override;

    // Both return false (logging an error, keeping the current state) when the state is unknown or its
    // clip cannot be loaded.
    bool play(std::string_view state);
    bool playFromStart(std::string_view state);

    // Adds or replaces a state with a clip built in code (tests, tools).
    void addState(std::string name, std::shared_ptr<const AnimationClip> clip);
    bool hasState(std::string_view state) const;

    // "" before any state has played.
    const std::string& currentState() const { return current_; }
    const AnimationClip* currentClip() const { return clip_.get(); }
    // Seconds into the current pass.
    float time() const { return time_; }
    // Passes completed plus the fraction of the current one: 2.25 is a quarter into the third loop.
    // A non-looping clip ends at 1.
    float normalizedTime() const;
    // A non-looping clip that has reached its end.
    bool isFinished() const { return finished_; }

  private:
    std::shared_ptr<const AnimationClip> clipFor(std::string_view state);
    void bindTracks();
    void advance(float seconds);
    // Fires the events in (from, to], or [from, to] when `includeFrom`. Returns false when a receiver
    // changed what plays (or removed the animator), so the caller must stop.
    bool fireEvents(float from, float to, bool includeFrom, uint64_t serial);
    void dispatch(const AnimationEvent& event);
    void applyPose();
    std::string owner() const;

    std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> clips_;
    std::set<std::string, std::less<>> failedStates_;
    std::set<std::string> reported_;

    std::string current_;
    std::shared_ptr<const AnimationClip> clip_;
    std::vector<NodeRef> bindings_;  // one per track of clip_
    float time_ = 0.0f;
    int passes_ = 0;
    bool passBegins_ = false;
    bool finished_ = false;
    uint64_t serial_ = 0;  // bumped by every (re)start, so an event that switched states is noticed
};

}  // namespace eng
