#pragma once
// A scene: the node tree, the components' lifecycle, deferred routines, removals and the scene's
// services. The engine drives one frame through the phase functions in the order of the frame.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/scene/SceneService.h"
#include "engine/time/Routine.h"

namespace eng {

class Engine;

// When the components of a posed clone are created: at once, or when its maker says so.
enum class Creation { Now, Later };

class Scene {
  public:
    Scene(Engine& engine, std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Engine& engine() const { return engine_; }
    const std::string& name() const { return name_; }

    // The hidden root whose children are the scene's top-level nodes.
    Node& root() { return *root_; }
    Node* find(std::string_view path) const { return path.empty() ? nullptr : root_->find(path); }

    // A new empty node under `parent` (nullptr: top level).
    std::shared_ptr<Node> createNode(std::string name, Node* parent = nullptr);
    // A clone of `source` (a template root or any node) under `parent`, keeping the source's local pose.
    // References inside the cloned tree are remapped to the clone. Components are created at once.
    std::shared_ptr<Node> instantiate(const Node& source, Node* parent = nullptr);
    std::shared_ptr<Node> instantiate(const TemplateRef& source, Node* parent = nullptr);
    // The same, placed at a world pose before its components are created, so that its physics shapes and
    // renderers start where it stays. Posing a clone after it is made first puts its shapes at the
    // source's pose, and the broadphase pays dearly for thousands of them in one spot. The source's own
    // scale becomes the clone's scale in the world, carried through the parent's as far as possible. With
    // Creation::Later the caller finishes placing a batch and then calls createComponents on each.
    std::shared_ptr<Node> instantiate(const Node& source, const Vec3& position, const Quat& rotation,
                                      Node* parent = nullptr, Creation creation = Creation::Now);
    std::shared_ptr<Node> instantiate(const TemplateRef& source, const Vec3& position, const Quat& rotation,
                                      Node* parent = nullptr, Creation creation = Creation::Now);
    // Puts an already built tree (not yet in any scene) under `parent` and creates its components.
    void add(std::shared_ptr<Node> node, Node* parent = nullptr);
    // The two halves of add(), for loaders that resolve references in between.
    void attachTree(std::shared_ptr<Node> node, Node* parent = nullptr);
    void createComponents(Node& node);

    // Removes `node` and everything below it at the end of the frame (delay < 0), after `delay` seconds
    // of game time, or at once (removeNow).
    void remove(Node& node, float delay = -1.0f);
    void removeNow(Node& node);
    // True while the scene itself is being destroyed: every node leaves and the services go after them.
    bool isClosing() const { return closing_; }

    // Routines (Component::startRoutine is the usual way in).
    void startRoutine(Component& owner, Routine routine);
    size_t pendingRoutineCount() const { return routines_.size() + endOfFrame_.size(); }

    // A service of type S, made on first use.
    template <class S>
    S& service() {
        auto key = std::type_index(typeid(S));
        auto it = serviceIndex_.find(key);
        if (it != serviceIndex_.end())
            return static_cast<S&>(*services_[it->second]);
        auto made = std::make_unique<S>(*this);
        S& ref = *made;
        serviceIndex_[key] = services_.size();
        services_.push_back(std::move(made));
        return ref;
    }
    template <class S>
    S* findService() const {
        auto it = serviceIndex_.find(std::type_index(typeid(S)));
        return it == serviceIndex_.end() ? nullptr : static_cast<S*>(services_[it->second].get());
    }

    // Frame phases, in frame order.
    // Starts every queued component (and the ones their starts create), each start with all its steps.
    void startPhase();
    // The same phase in pieces, for a host that must hand the thread back now and then (a browser's page):
    // starts and start steps until `budgetSeconds` of wall time have gone (at least one of them each
    // call, exactly one with a budget of 0); true once the phase is over. Nothing else may run between two
    // calls, so the phase ends as startPhase() would have left it.
    bool startPhaseFor(double budgetSeconds);
    void updatePhase();
    void resumeRoutines();
    void advanceServices();
    void endOfFrame();
    void applyRemovals();
    void quit();

    // Bumped by any change of a node's pose, so caches can tell whether anything moved at all.
    uint64_t transformEpoch() const { return transformEpoch_; }
    void noteTransformChange() { ++transformEpoch_; }
    // For nodes whose moves are watched (Node::watchMoves): each one that moved since the last take,
    // once. The list starts afresh, so only one mirror may take it (the collision world).
    void noteWatchedMove(Node& node);
    std::vector<std::shared_ptr<Node>> takeWatchedMoves();

    // For nodes: their subtree became active or went inactive, or a component was attached to an active
    // node. (A deactivated component's routines end when they come due, see resumeRoutines.)
    void nodeActivated(Node& node);
    void nodeDeactivated(Node& node);
    void componentAttached(Component& component);
    // For components: a start goes on in steps (Component::continueStartInSteps).
    void continueStartInSteps(Component& owner, std::function<bool()> step);
    // For components: their enabled or updating flag changed.
    void componentStateChanged(Component& component);
    // Bumped when a node goes active or inactive and when a component's flags change, so caches can tell
    // whether anything was switched on or off at all.
    uint64_t activityEpoch() const { return activityEpoch_; }

    // How many components the next update phase reaches, for tools and tests.
    size_t updatingCount() const { return updateList_.size() - updateHoles_ + joining_.size(); }

  private:
    struct PendingRoutine {
        std::weak_ptr<Component> owner;
        RoutineWait wait;
        double dueTime;  // seconds to wait
        uint64_t startFrame;
        std::function<void()> action;
        double startTime = 0.0;
    };
    struct PendingRemoval {
        std::weak_ptr<Node> node;
        double dueTime;
    };

    void createComponentsBelow(Node& node);
    void createComponent(Component& component);
    void queueStart(Component& component);
    // One start from the phase's list, or one step of the start that goes on; false once nothing is left.
    bool startOneMore();
    bool stepStartInProgress();
    void takeNewlyQueuedStarts();
    void leaveUpdatesBelow(Node& node);
    // The update list holds exactly the started components that want the update phase now
    // (Component::wantsUpdatePhase), in start order.
    void refreshUpdateListing(Component& component);
    void joinUpdates(Component& component);
    void leaveUpdates(Component& component);
    void mergeJoiningUpdates();
    // Marks the subtree removed and tells its components, parents before children.
    void releaseNode(Node& node);
    // The same for a closing scene, dropping each node's children once they have heard.
    void releaseAndDropBelow(Node& node);
    void releaseComponentsOf(Node& node);
    void forgetStarted();
    bool ownerStillRuns(const std::weak_ptr<Component>& owner) const;

    Engine& engine_;
    std::string name_;
    std::shared_ptr<Node> root_;
    std::vector<std::unique_ptr<SceneService>> services_;
    std::map<std::type_index, size_t> serviceIndex_;

    // Components wait here for the start phase while they are active and enabled; one that is not, by
    // then, is queued again when it becomes so. Each with its creation order, which never changes, so the
    // queue is ordered without reaching every component.
    struct QueuedStart {
        std::weak_ptr<Component> component;
        uint64_t createdOrder = 0;
    };
    std::vector<QueuedStart> startQueue_;
    // The start phase under way: what it starts, in order, and how far it has come.
    std::vector<QueuedStart> starting_;
    size_t nextStart_ = 0;
    bool phaseOpen_ = false;
    // The start that goes on over steps, if any.
    struct StartSteps {
        std::weak_ptr<Component> owner;
        std::function<bool()> step;
    };
    std::optional<StartSteps> startSteps_;
    std::vector<std::weak_ptr<Component>> startedList_;  // in start order, for quit()
    size_t startedGone_ = 0;                             // removed since startedList_ was last squeezed
    // Borrowed: a component leaves before its node is released, and nodes outlive the frame they are
    // removed in. A component that leaves mid-phase leaves a hole (nullptr); joiners wait in joining_
    // until the next update phase merges them in by start order.
    std::vector<Component*> updateList_;
    std::vector<Component*> joining_;
    size_t updateHoles_ = 0;
    uint64_t createdCount_ = 0;
    uint64_t startedCount_ = 0;
    std::vector<PendingRoutine> routines_;
    std::vector<PendingRoutine> endOfFrame_;
    std::vector<PendingRemoval> removals_;
    std::vector<std::shared_ptr<Node>> graveyard_;
    uint64_t transformEpoch_ = 0;
    uint64_t activityEpoch_ = 0;
    std::vector<std::weak_ptr<Node>> watchedMoves_;
    bool closing_ = false;
};

}  // namespace eng
