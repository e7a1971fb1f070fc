#pragma once
// The scene's tween runner: value animations of nodes, colours and plain numbers over game time.
// One per scene (`scene.service<eng::Tweens>()`), so a scene reload drops every tween; the default
// easing and the capacity hints are class-level and survive reloads.
//
// Every tween advances once per frame, in the frame's tween step, by the frame's duration; a tween
// started during a frame makes its first step in that frame's tween step (one started from a tween
// callback, in the next frame's). A tween reads its start value when its delay is over. Tweens run in
// the order they were started, so when two act on the same value the later one has the last word.
// A tween bound to a node or component ends silently (no completion callback) as soon as that owner
// is removed, and never touches it again. Tweens that set no easing use the default easing at the
// moment they are created.
//
//   auto& tweens = scene().service<eng::Tweens>();
//   tweens.moveLocal(arrow, {2.4f, 0.0f, 0.0f}, 0.5f).loops(-1, eng::LoopType::Yoyo);
//   tweens.scale(tag, eng::Vec3(3.0f), 1.0f)
//       .delay(0.6f)
//       .onStart(eng::Callback<>::bind(this, &Victory::showConfetti));
//   auto opacity = [this] { return panel.opacity(); };
//   tweens.to(*this, opacity, [this](float v) { panel.setOpacity(v); }, 0.0f, 0.3f)
//       .onComplete(eng::Callback<>::guarded(this, [this] { panel.hide(); }));
//   eng::SequenceHandle hand = tweens.sequence();
//   hand.append(tweens.value(*this, 205.0f, 85.0f, 0.75f, setLeft).ease(eng::Ease::Linear))
//       .append(tweens.value(*this, 85.0f, 205.0f, 0.75f, setLeft).ease(eng::Ease::Linear))
//       .loops(-1);
//   hand.kill();  // the hand stops where it is; kill(true) would jump to the end and complete

#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "engine/math/Math.h"
#include "engine/scene/SceneService.h"
#include "engine/tween/Ease.h"
#include "engine/tween/SequenceHandle.h"
#include "engine/tween/TweenHandle.h"
#include "engine/tween/TweenOwner.h"

namespace eng {

class Node;
class Scene;
class Tween;

class Tweens : public SceneService {
  public:
    explicit Tweens(Scene& scene);
    ~Tweens() override;
    Tweens(const Tweens&) = delete;
    Tweens& operator=(const Tweens&) = delete;

    // The easing of tweens that set none of their own (sequences always run linearly).
    static void setDefaultEase(Ease ease);
    static Ease defaultEase();
    // Room to reserve for the tweens and sequences of each scene (a hint; nothing is capped).
    static void setCapacity(int tweens, int sequences);

    // Node tweens towards a world or local position, a world or local rotation (the shortest way) and
    // a local scale.
    TweenHandle move(Node& node, const Vec3& to, float duration);
    TweenHandle moveLocal(Node& node, const Vec3& to, float duration);
    TweenHandle rotate(Node& node, const Quat& to, float duration);
    TweenHandle rotateLocal(Node& node, const Quat& to, float duration);
    TweenHandle scale(Node& node, const Vec3& to, float duration);

    // A value reached through a getter and a setter, on behalf of `owner` (a node or a component).
    TweenHandle to(TweenOwner owner, std::function<float()> get, std::function<void(float)> set, float end,
                   float duration);
    TweenHandle to(TweenOwner owner, std::function<Vec3()> get, std::function<void(Vec3)> set,
                   const Vec3& end, float duration);
    // Colours (r, g, b, a).
    TweenHandle to(TweenOwner owner, std::function<Vec4()> get, std::function<void(Vec4)> set,
                   const Vec4& end, float duration);
    // A number running from `from` to `end`, handed to `set` at every step.
    TweenHandle value(TweenOwner owner, float from, float end, float duration,
                      std::function<void(float)> set);

    // Shakes the node's local rotation for `duration` seconds, at most `strength` degrees (per axis),
    // `vibrato` swings per second, each up to `randomness` degrees (0..180) off the reverse of the one
    // before; with `fadeOut` the swings shrink to nothing. It ends on the rotation it started from.
    TweenHandle shakeRotation(Node& node, float duration, float strength, int vibrato = 10,
                              float randomness = 90.0f, bool fadeOut = true);
    TweenHandle shakeRotation(Node& node, float duration, const Vec3& strength, int vibrato = 10,
                              float randomness = 90.0f, bool fadeOut = true);

    SequenceHandle sequence();

    // Tweens and sequences running or waiting (not counting the tweens inside sequences).
    size_t activeCount() const;

    void advance() override;

  private:
    template <class T>
    TweenHandle start(TweenOwner owner, std::function<T()> get, std::function<void(T)> set, const T& end,
                      float duration);
    TweenHandle run(std::shared_ptr<Tween> tween);

    Scene& scene_;
    std::vector<std::shared_ptr<Tween>> running_;
    std::mt19937 shakeRandom_;  // the tweens' own, so shakes never disturb the game's random draws

    static Ease defaultEase_;
    static int tweenCapacity_;
    static int sequenceCapacity_;
};

}  // namespace eng
