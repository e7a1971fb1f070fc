#pragma once
// A component: one piece of behaviour or data on a node.
//
// Lifecycle (driven by the scene):
//   created  at once when its scene is loaded or its template cloned, if its node is active in the
//            hierarchy; otherwise at its node's first activation;
//   start    in the start phase of the first frame in which it is active, in creation order (a start
//            may go on over steps, see continueStartInSteps);
//   update   every frame while it is active and enabled and wants updates (see setUpdating), in start
//            order;
//   removed  when its node is removed from the scene;
//   quit     when the application quits.
//
// Game classes derive from ComponentOf<T> and declare `static constexpr const char* kTypeName`.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>

#include "engine/scene/ChunkAllocator.h"
#include "engine/scene/Fields.h"
#include "engine/time/Routine.h"

namespace eng {

class Node;
class Scene;
class Engine;

class Component : public std::enable_shared_from_this<Component> {
  public:
    virtual ~Component() = default;
    Component& operator=(const Component&) = delete;

    virtual std::string_view typeName() const = 0;
    // A copy with the same field values, on no node (used to clone templates).
    virtual std::shared_ptr<Component> clone() const = 0;
    virtual void describe(Fields&) {}

    virtual void created() {}
    virtual void start() {}
    virtual void update() {}
    // Whether update() does anything: the scene's update phase visits only components whose class
    // overrides it (most components, such as a planet's blocks and shapes, have no per-frame work).
    virtual bool hasUpdate() const { return true; }
    // Whether the start phase has anything to do for it: whether its class overrides start(), update() or
    // quit(). One that does not (a renderer, a physics shape) counts as started as soon as it is created,
    // so that the thousands of them in a planet's blocks are not queued, sorted and visited again.
    virtual bool needsStartPhase() const { return true; }
    virtual void removed() {}
    virtual void quit() {}

    Node& node() const { return *node_; }
    bool hasNode() const { return node_ != nullptr; }
    // The scene of this component's node. Only valid for components in a scene (not in templates).
    Scene& scene() const;
    Engine& engine() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool hasStarted() const { return started_; }
    // Counts up as components are created in a scene (0: not yet), for ordering their starts.
    uint64_t createdOrder() const { return createdOrder_; }

    // A component whose per-frame work comes and goes (a block while it is drilled, a particle effect
    // while particles fly) says so here, so frames in between cost it nothing. On by default; it keeps
    // its place in the start order while off.
    void setUpdating(bool updating);
    bool updating() const { return updating_; }

    // Runs `routine` under this component: it ends, unrun, if the node is removed or deactivated first.
    void startRoutine(Routine routine);

    // Called from start(): the start goes on in `step`, called again until it returns true, all within
    // this start phase and before the next component starts, so the frame is the same as if start() had
    // done it all. A host that runs the phase in pieces (Scene::startPhaseFor) may hand the thread back
    // between two calls, so a long start (a planet's thousands of blocks) need not hold it in one piece.
    // The steps end, unrun, if the node is removed first.
    void continueStartInSteps(std::function<bool()> step);

    template <class T>
    T* getComponent() const;

  protected:
    Component() = default;
    // Copies what a designer set (the fields of the subclass), never the place in a scene.
    Component(const Component& other) : std::enable_shared_from_this<Component>(), enabled_(other.enabled_) {}

  private:
    friend class Node;
    friend class Scene;

    // Whether the scene's update phase should reach this component now.
    bool wantsUpdatePhase() const;
    void changeState(bool& flag, bool value);

    Node* node_ = nullptr;
    bool enabled_ = true;
    bool updating_ = true;
    bool created_ = false;
    bool startQueued_ = false;
    bool started_ = false;
    uint64_t createdOrder_ = 0;
    uint64_t startOrder_ = 0;
    // Its place in the scene's update list while listed there.
    static constexpr size_t kUnlisted = static_cast<size_t>(-1);
    static constexpr size_t kJoining = static_cast<size_t>(-2);
    size_t updateSlot_ = kUnlisted;
};

// True when T or one of its bases between it and Component overrides update(), start() or quit().
template <class T>
constexpr bool overridesUpdate() {
    return !std::is_same_v<decltype(&T::update), void (Component::*)()>;
}
template <class T>
constexpr bool overridesStartPhase() {
    return overridesUpdate<T>() || !std::is_same_v<decltype(&T::start), void (Component::*)()> ||
           !std::is_same_v<decltype(&T::quit), void (Component::*)()>;
}

template <class T>
class ComponentOf : public Component {
  public:
    std::string_view typeName() const override { return T::kTypeName; }
    bool hasUpdate() const override { return overridesUpdate<T>(); }
    bool needsStartPhase() const override { return overridesStartPhase<T>(); }
    std::shared_ptr<Component> clone() const override { return makePooled<T>(static_cast<const T&>(*this)); }
};

}  // namespace eng
