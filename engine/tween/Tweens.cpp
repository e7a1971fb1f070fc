/*
 * Creates a scene's tweens and keeps them in running_, which shares ownership until they are done
 * or a sequence has taken them. Node tweens and the to() overloads go through start(), which wraps
 * a getter and a setter in a ValueTween; value() and the shakes build their tween themselves and
 * join the rest at run(). advance() steps the list by the frame's time and then clears it of
 * finished and nested tweens. The default easing and the capacities are static, so all scenes
 * share them.
 */
#include "engine/tween/Tweens.h"

#include <algorithm>

#include "engine/scene/Engine.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/tween/RotationShake.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/ValueTween.h"

namespace eng {

namespace {

// Being fixed, it starts the generator of every scene in the same state.
constexpr uint32_t kShakeSeed = 0x5eed5u;

}  // namespace

Ease Tweens::defaultEase_ = Ease::OutQuad;
int Tweens::tweenCapacity_ = 200;
int Tweens::sequenceCapacity_ = 50;

Tweens::Tweens(Scene& scene) : scene_(scene), shakeRandom_(kShakeSeed) {
    // The capacities are read only here, so a later setCapacity() counts for scenes created after
    // it.
    running_.reserve(static_cast<size_t>(tweenCapacity_ + sequenceCapacity_));
}

Tweens::~Tweens() = default;

void Tweens::setDefaultEase(Ease ease) {
    defaultEase_ = ease;
}

Ease Tweens::defaultEase() {
    return defaultEase_;
}

void Tweens::setCapacity(int tweens, int sequences) {
    // A negative value could turn into a huge size when the constructor casts the sum to size_t.
    tweenCapacity_ = std::max(0, tweens);
    sequenceCapacity_ = std::max(0, sequences);
}

TweenHandle Tweens::run(std::shared_ptr<Tween> tween) {
    // Made before the move below, which leaves `tween` empty.
    TweenHandle handle(tween);
    running_.push_back(std::move(tween));
    return handle;
}

template <class T>
TweenHandle Tweens::start(TweenOwner owner, std::function<T()> get, std::function<void(T)> set, const T& end,
                          float duration) {
    // The default easing is copied into the tween, so changing it later leaves existing tweens as
    // they are.
    return run(std::make_shared<ValueTween<T>>(std::move(owner), std::move(get), std::move(set), end,
                                               duration, defaultEase_));
}

// The node tweens reach the node through a plain pointer: the tween checks its owner (the same node)
// before every call, so the pointer is never followed once the node is removed.
TweenHandle Tweens::move(Node& node, const Vec3& to, float duration) {
    Node* n = &node;
    // The type is spelled out because it cannot be deduced from lambdas passed as std::function.
    return start<Vec3>(
        node, [n] { return n->position(); }, [n](Vec3 v) { n->setPosition(v); }, to, duration);
}

TweenHandle Tweens::moveLocal(Node& node, const Vec3& to, float duration) {
    Node* n = &node;
    return start<Vec3>(
        node, [n] { return n->localPosition(); }, [n](Vec3 v) { n->setLocalPosition(v); }, to, duration);
}

TweenHandle Tweens::rotate(Node& node, const Quat& to, float duration) {
    Node* n = &node;
    return start<Quat>(
        node, [n] { return n->rotation(); }, [n](Quat q) { n->setRotation(q); }, to, duration);
}

TweenHandle Tweens::rotateLocal(Node& node, const Quat& to, float duration) {
    Node* n = &node;
    return start<Quat>(
        node, [n] { return n->localRotation(); }, [n](Quat q) { n->setLocalRotation(q); }, to, duration);
}

TweenHandle Tweens::scale(Node& node, const Vec3& to, float duration) {
    Node* n = &node;
    return start<Vec3>(
        node, [n] { return n->localScale(); }, [n](Vec3 v) { n->setLocalScale(v); }, to, duration);
}

TweenHandle Tweens::to(TweenOwner owner, std::function<float()> get, std::function<void(float)> set,
                       float end, float duration) {
    return start<float>(std::move(owner), std::move(get), std::move(set), end, duration);
}

TweenHandle Tweens::to(TweenOwner owner, std::function<Vec3()> get, std::function<void(Vec3)> set,
                       const Vec3& end, float duration) {
    return start<Vec3>(std::move(owner), std::move(get), std::move(set), end, duration);
}

TweenHandle Tweens::to(TweenOwner owner, std::function<Vec4()> get, std::function<void(Vec4)> set,
                       const Vec4& end, float duration) {
    return start<Vec4>(std::move(owner), std::move(get), std::move(set), end, duration);
}

TweenHandle Tweens::value(TweenOwner owner, float from, float end, float duration,
                          std::function<void(float)> set) {
    // Kept as a ValueTween<float> rather than a Tween until setStart() has been called. The getter
    // captures `from` by copy, since the parameter is gone when this returns.
    auto tween = std::make_shared<ValueTween<float>>(
        std::move(owner), [from] { return from; }, std::move(set), end, duration, defaultEase_);
    tween->setStart(from);
    return run(std::move(tween));
}

TweenHandle Tweens::shakeRotation(Node& node, float duration, float strength, int vibrato, float randomness,
                                  bool fadeOut) {
    return shakeRotation(node, duration, Vec3(strength), vibrato, randomness, fadeOut);
}

TweenHandle Tweens::shakeRotation(Node& node, float duration, const Vec3& strength, int vibrato,
                                  float randomness, bool fadeOut) {
    // Shakes bypass start(), so the default easing is not handed to them.
    return run(std::make_shared<RotationShake>(node, duration, strength, vibrato, randomness, fadeOut,
                                               shakeRandom_));
}

SequenceHandle Tweens::sequence() {
    auto sequence = std::make_shared<Sequence>();
    SequenceHandle handle(sequence);
    // The sequence is in the list at once, still empty. It has to be filled before the next
    // advance(): without a delay, that step starts it, and with no items it also completes it.
    running_.push_back(std::move(sequence));
    return handle;
}

size_t Tweens::activeCount() const {
    return static_cast<size_t>(std::count_if(running_.begin(), running_.end(), [](const auto& tween) {
        // A tween just added to a sequence stays in the list until the next advance(), so it has
        // to be left out here.
        return !tween->isNested() && tween->isActive();
    }));
}

void Tweens::advance() {
    double dt = scene_.engine().clock().deltaTime();
    // Tweens started by the callbacks below are appended and make their first step next frame.
    size_t count = running_.size();
    // Goes by index because a callback may start a tween, and the push_back can move the list's
    // storage; the copied pointer below keeps the current tween valid through that.
    for (size_t i = 0; i < count; ++i) {
        std::shared_ptr<Tween> tween = running_[i];
        // A nested tween gets its time from its sequence; stepping it here as well would move it
        // twice.
        if (tween->isNested() || tween->isDone())
            continue;
        tween->advance(dt);
    }
    // Waits until the loop is over so that the indices hold. Nested tweens live on through the
    // sequence's own pointer, and the others keep their order, so the later of two tweens on one
    // value still writes last.
    std::erase_if(running_, [](const auto& tween) { return tween->isNested() || tween->isDone(); });
}

}  // namespace eng
