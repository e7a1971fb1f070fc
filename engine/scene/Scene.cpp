#include "engine/scene/Scene.h"

#include <limits>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "engine/scene/Clone.h"
#include "engine/scene/ComponentFault.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Prefetch.h"
#include "engine/time/Clock.h"
#include "engine/time/WallClock.h"

namespace eng {

namespace {

// Timed waits compare sums of frame durations; this keeps ten frames of 0.1 s at least 1 s long.
constexpr double kTimeEpsilon = 1e-7;

}  // namespace

Scene& Component::scene() const {
    return *node_->scene();
}
Engine& Component::engine() const {
    return node_->scene()->engine();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && node_ && node_->activeInHierarchy();
}

bool Component::wantsUpdatePhase() const {
    return started_ && updating_ && isActiveAndEnabled() && !node_->isRemoved() && hasUpdate();
}

void Component::setEnabled(bool enabled) {
    changeState(enabled_, enabled);
}

void Component::setUpdating(bool updating) {
    changeState(updating_, updating);
}

// The scene keeps its start queue and update list in step with the flags.
void Component::changeState(bool& flag, bool value) {
    if (flag == value)
        return;
    flag = value;
    if (node_ && node_->scene())
        node_->scene()->componentStateChanged(*this);
}

void Component::continueStartInSteps(std::function<bool()> step) {
    if (!node_ || !node_->scene())
        throw std::logic_error(std::string(typeName()) +
                               ": only a component in a scene has a start to go on");
    node_->scene()->continueStartInSteps(*this, std::move(step));
}

void Component::startRoutine(Routine routine) {
    if (!node_ || !node_->scene())
        return;
    node_->scene()->startRoutine(*this, std::move(routine));
}

Scene::Scene(Engine& engine, std::string name)
    : engine_(engine), name_(std::move(name)), root_(std::make_shared<Node>("")) {
    root_->isSceneRoot_ = true;
    root_->scene_ = this;
}

Scene::~Scene() {
    // Every component hears that it leaves (so it can let go of the services), and each node goes as soon
    // as its subtree has heard: one walk, over nodes still in the processor's cache, instead of a second one
    // over a planet's worth of memory. The services go last and whole, so their registries need not drop
    // members one by one.
    closing_ = true;
    for (size_t i = 0; i < root_->children_.size(); ++i)
        releaseAndDropBelow(*root_->children_[i]);
    root_.reset();
    graveyard_.clear();
    services_.clear();
}

std::shared_ptr<Node> Scene::createNode(std::string name, Node* parent) {
    auto node = std::make_shared<Node>(std::move(name));
    (parent ? *parent : *root_).adoptChild(node);
    return node;
}

std::shared_ptr<Node> Scene::instantiate(const Node& source, Node* parent) {
    auto copy = cloneTree(source);
    add(copy, parent);
    return copy;
}

std::shared_ptr<Node> Scene::instantiate(const TemplateRef& source, Node* parent) {
    if (!source)
        return nullptr;
    return instantiate(*source.root(), parent);
}

std::shared_ptr<Node> Scene::instantiate(const Node& source, const Vec3& position, const Quat& rotation,
                                         Node* parent, Creation creation) {
    auto copy = cloneTree(source);
    const Vec3 worldScale = copy->localScale();
    attachTree(copy, parent);
    if (parent)
        copy->setLocalScale(Node::localScaleUnder(parent, worldScale));
    copy->setPose(position, rotation);
    if (creation == Creation::Now)
        createComponents(*copy);
    return copy;
}

std::shared_ptr<Node> Scene::instantiate(const TemplateRef& source, const Vec3& position,
                                         const Quat& rotation, Node* parent, Creation creation) {
    if (!source)
        return nullptr;
    return instantiate(*source.root(), position, rotation, parent, creation);
}

void Scene::attachTree(std::shared_ptr<Node> node, Node* parent) {
    (parent ? *parent : *root_).adoptChild(std::move(node));
}

void Scene::createComponents(Node& node) {
    createComponentsBelow(node);
}

void Scene::add(std::shared_ptr<Node> node, Node* parent) {
    Node& at = parent ? *parent : *root_;
    Node& added = *node;
    at.adoptChild(std::move(node));
    createComponentsBelow(added);
}

// Components met for the first time are created; ones that were waiting to start are queued again, and
// started ones take up their per-frame work again. Plain pointers, as in releaseNode: a planet's build visits
// every node here, and nothing a created() callback can do frees a node or a component before the frame's
// removals (a removed node waits in the graveyard; one moved elsewhere lives on under its new parent).
void Scene::createComponentsBelow(Node& node) {
    if (!node.activeInHierarchy() || node.isRemoved())
        return;
    prefetchEach(node.children_);
    prefetchEach(node.components_);
    for (size_t i = 0; i < node.components_.size(); ++i) {
        Component* component = node.components_[i].get();
        if (!component->created_)
            createComponent(*component);
        else
            componentStateChanged(*component);
    }
    for (size_t i = 0; i < node.children_.size(); ++i)
        createComponentsBelow(*node.children_[i]);
}

void Scene::createComponent(Component& component) {
    component.created_ = true;
    component.createdOrder_ = ++createdCount_;
    const bool startsAtOnce = !component.needsStartPhase() && component.isActiveAndEnabled();
    if (!startsAtOnce)
        queueStart(component);
    runForComponent(component, "while being created", [&component] { component.created(); });
    if (startsAtOnce) {
        component.started_ = true;
        component.startOrder_ = ++startedCount_;
    }
}

void Scene::queueStart(Component& component) {
    component.startQueued_ = true;
    startQueue_.push_back({component.weak_from_this(), component.createdOrder_});
}

void Scene::nodeActivated(Node& node) {
    ++activityEpoch_;
    createComponentsBelow(node);
}

void Scene::nodeDeactivated(Node& node) {
    ++activityEpoch_;
    leaveUpdatesBelow(node);
}

// Only nodes that were active a moment ago can have components in the update list.
void Scene::leaveUpdatesBelow(Node& node) {
    for (const auto& component : node.components_)
        leaveUpdates(*component);
    for (const auto& child : node.children_)
        if (child->activeSelf())
            leaveUpdatesBelow(*child);
}

void Scene::componentAttached(Component& component) {
    if (!component.created_)
        createComponent(component);
}

void Scene::componentStateChanged(Component& component) {
    ++activityEpoch_;
    if (!component.created_)
        return;
    if (component.started_)
        refreshUpdateListing(component);
    else if (!component.startQueued_ && component.isActiveAndEnabled() && !component.node_->isRemoved())
        queueStart(component);
}

void Scene::refreshUpdateListing(Component& component) {
    if (component.wantsUpdatePhase())
        joinUpdates(component);
    else
        leaveUpdates(component);
}

void Scene::joinUpdates(Component& component) {
    if (component.updateSlot_ != Component::kUnlisted)
        return;
    component.updateSlot_ = Component::kJoining;
    joining_.push_back(&component);
}

void Scene::leaveUpdates(Component& component) {
    if (component.updateSlot_ == Component::kUnlisted)
        return;
    if (component.updateSlot_ == Component::kJoining) {
        std::erase(joining_, &component);
    } else {
        updateList_[component.updateSlot_] = nullptr;
        ++updateHoles_;
    }
    component.updateSlot_ = Component::kUnlisted;
}

// Costs as much as the list is long, so it runs only when something joined or holes pile up.
void Scene::mergeJoiningUpdates() {
    constexpr size_t kMinHolesToSqueeze = 32;
    bool manyHoles = updateHoles_ > kMinHolesToSqueeze && updateHoles_ * 2 > updateList_.size();
    if (joining_.empty() && !manyHoles)
        return;
    auto byStartOrder = [](const Component* a, const Component* b) {
        return a->startOrder_ < b->startOrder_;
    };
    std::sort(joining_.begin(), joining_.end(), byStartOrder);
    std::vector<Component*> merged;
    merged.reserve(updateList_.size() - updateHoles_ + joining_.size());
    auto joiner = joining_.begin();
    for (Component* listed : updateList_) {
        if (!listed)
            continue;
        while (joiner != joining_.end() && byStartOrder(*joiner, listed))
            merged.push_back(*joiner++);
        merged.push_back(listed);
    }
    merged.insert(merged.end(), joiner, joining_.end());
    for (size_t i = 0; i < merged.size(); ++i)
        merged[i]->updateSlot_ = i;
    updateList_ = std::move(merged);
    joining_.clear();
    updateHoles_ = 0;
}

void Scene::noteWatchedMove(Node& node) {
    watchedMoves_.push_back(node.weak_from_this());
}

std::vector<std::shared_ptr<Node>> Scene::takeWatchedMoves() {
    std::vector<std::shared_ptr<Node>> moved;
    moved.reserve(watchedMoves_.size());
    for (const auto& weak : watchedMoves_) {
        auto node = weak.lock();
        if (!node)
            continue;
        node->moveListed_ = false;
        if (!node->isRemoved())
            moved.push_back(std::move(node));
    }
    watchedMoves_.clear();
    return moved;
}

void Scene::remove(Node& node, float delay) {
    if (node.isRemoved())
        return;
    double due = delay < 0.0f ? -1.0 : engine_.clock().worldTime() + delay;
    removals_.push_back({node.weak_from_this(), due});
}

// Plain pointers, not shared copies: a teardown visits every node and component once, and a copy costs an
// atomic count on memory that is not in the cache. Nothing frees them while their components hear: components
// live as long as their node, a node that a removed() callback removes waits in the graveyard, and a closing
// scene drops a node's children only once their own subtrees are done.
void Scene::releaseNode(Node& node) {
    releaseComponentsOf(node);
    for (size_t i = 0; i < node.children_.size(); ++i)
        releaseNode(*node.children_[i]);
}

void Scene::releaseAndDropBelow(Node& node) {
    releaseComponentsOf(node);
    for (size_t i = 0; i < node.children_.size(); ++i)
        releaseAndDropBelow(*node.children_[i]);
    node.children_.clear();
}

void Scene::releaseComponentsOf(Node& node) {
    // Walks over a whole planet pass here; see Prefetch.h.
    prefetchEach(node.children_);
    prefetchEach(node.components_);
    node.removed_ = true;
    for (size_t i = 0; i < node.components_.size(); ++i) {
        Component* component = node.components_[i].get();
        leaveUpdates(*component);
        if (component->started_ && component->needsStartPhase())
            ++startedGone_;
        if (component->created_)
            component->removed();
    }
}

void Scene::removeNow(Node& node) {
    if (node.isRemoved() || node.isSceneRoot_)
        return;
    auto keep = node.shared_from_this();
    releaseNode(node);
    if (node.parent_)
        node.parent_->detachChild(node);
    // Kept until the frame's removals, so a component that removed its own node can still finish.
    graveyard_.push_back(std::move(keep));
}

void Scene::startRoutine(Component& owner, Routine routine) {
    const Clock& clock = engine_.clock();
    PendingRoutine pending{owner.weak_from_this(), routine.wait, 0.0, clock.frameCount(),
                           std::move(routine.action)};
    pending.dueTime = routine.seconds;
    pending.startTime = clock.worldTime();
    if (pending.wait == RoutineWait::EndOfFrame)
        endOfFrame_.push_back(std::move(pending));
    else
        routines_.push_back(std::move(pending));
}

bool Scene::ownerStillRuns(const std::weak_ptr<Component>& owner) const {
    auto component = owner.lock();
    return component && component->hasNode() && !component->node().isRemoved() &&
           component->node().activeInHierarchy();
}

namespace {

bool isGone(const std::weak_ptr<Component>& c) {
    auto locked = c.lock();
    return !locked || !locked->hasNode() || locked->node().isRemoved();
}

}  // namespace

// Starts run in creation order: one queued again (activated or enabled late) goes before younger ones.
// A component not active and enabled by now leaves the queue until it becomes so.
void Scene::startPhase() {
    while (!startPhaseFor(std::numeric_limits<double>::infinity())) {
    }
}

bool Scene::startPhaseFor(double budgetSeconds) {
    if (!phaseOpen_) {
        if (startQueue_.empty())
            return true;
        auto createdEarlier = [](const QueuedStart& a, const QueuedStart& b) {
            return a.createdOrder < b.createdOrder;
        };
        if (!std::is_sorted(startQueue_.begin(), startQueue_.end(), createdEarlier))
            std::stable_sort(startQueue_.begin(), startQueue_.end(), createdEarlier);
        starting_ = std::move(startQueue_);
        startQueue_.clear();
        nextStart_ = 0;
        phaseOpen_ = true;
    }
    // The clock is read only when the phase may stop early, and then after every few pieces: a planet's
    // thousands of blocks each start, and a read of the page's clock costs about a microsecond.
    constexpr int kPiecesPerClockRead = 4;
    const bool timed = budgetSeconds < std::numeric_limits<double>::infinity();
    const double until = timed ? wallSeconds() + budgetSeconds : 0.0;
    int sinceRead = 0;
    while (startOneMore()) {
        const bool more = startSteps_ || nextStart_ < starting_.size();
        if (!more || !timed || (budgetSeconds > 0.0 && ++sinceRead < kPiecesPerClockRead))
            continue;
        sinceRead = 0;
        if (wallSeconds() >= until)
            return false;
    }
    starting_.clear();
    nextStart_ = 0;
    phaseOpen_ = false;
    forgetStarted();
    return true;
}

bool Scene::startOneMore() {
    if (startSteps_)
        return stepStartInProgress();
    while (nextStart_ < starting_.size()) {
        auto component = starting_[nextStart_++].component.lock();
        if (!component || !component->hasNode() || component->node().isRemoved())
            continue;
        component->startQueued_ = false;
        if (!component->isActiveAndEnabled())
            continue;
        component->started_ = true;
        component->startOrder_ = ++startedCount_;
        if (component->needsStartPhase())
            startedList_.push_back(component);
        runForComponent(*component, "in start", [&component] { component->start(); });
        refreshUpdateListing(*component);
        takeNewlyQueuedStarts();
        return true;
    }
    return false;
}

// One step of the start that goes on; the components its steps create start after it, in this phase.
bool Scene::stepStartInProgress() {
    auto owner = startSteps_->owner.lock();
    if (!owner || !owner->hasNode() || owner->node().isRemoved()) {
        startSteps_.reset();
        return true;
    }
    bool done = true;
    try {
        runForComponent(*owner, "in start", [&] { done = startSteps_->step(); });
    } catch (...) {
        startSteps_.reset();
        throw;
    }
    if (done)
        startSteps_.reset();
    takeNewlyQueuedStarts();
    return true;
}

// Components created by a start start in this phase too.
void Scene::takeNewlyQueuedStarts() {
    if (startQueue_.empty())
        return;
    for (auto& added : startQueue_)
        starting_.push_back(std::move(added));
    startQueue_.clear();
}

void Scene::continueStartInSteps(Component& owner, std::function<bool()> step) {
    if (!phaseOpen_ || startSteps_)
        throw std::logic_error(std::string(owner.typeName()) +
                               ": a start can go on in steps only from its own start(), once");
    startSteps_ = StartSteps{owner.weak_from_this(), std::move(step)};
}

void Scene::forgetStarted() {
    constexpr size_t kMinGoneToSqueeze = 64;
    if (startedGone_ > kMinGoneToSqueeze && startedGone_ * 2 > startedList_.size()) {
        std::erase_if(startedList_, isGone);
        startedGone_ = 0;
    }
}

// The list holds only what has work this frame; one that leaves during the walk (deactivated or
// removed by an earlier update) leaves a hole, and one that joins waits for the next frame.
void Scene::updatePhase() {
    mergeJoiningUpdates();
    for (size_t i = 0; i < updateList_.size(); ++i) {
        Component* component = updateList_[i];
        if (component)
            runForComponent(*component, "in update", [component] { component->update(); });
    }
}

// A paused world resumes nothing, not even a wait for the next frame: a blast's passes go on where they
// stopped once the game does.
void Scene::resumeRoutines() {
    const Clock& clock = engine_.clock();
    if (clock.paused())
        return;
    // The list stays in place: in most frames nothing in it is due, and moving every waiting routine
    // would copy every action. Routines started by the actions below are appended, after the ones that
    // were already waiting, and are not looked at before the next frame.
    bool anyFinished = false;
    size_t waiting = routines_.size();
    for (size_t i = 0; i < waiting; ++i) {
        PendingRoutine& routine = routines_[i];
        if (!ownerStillRuns(routine.owner)) {
            routine.owner.reset();
            anyFinished = true;
            continue;
        }
        bool due = routine.startFrame < clock.frameCount() &&
                   (routine.wait == RoutineWait::NextFrame ||
                    clock.worldTime() - routine.startTime + kTimeEpsilon >= routine.dueTime);
        if (!due)
            continue;
        auto owner = routine.owner.lock();  // keeps the owner alive while its action runs
        std::function<void()> action = std::move(routine.action);
        // An owner cleared marks the routine as finished; the action may append to the list, so
        // `routine` is not touched after it.
        routine.owner.reset();
        anyFinished = true;
        runForComponent(*owner, "in a deferred routine", action);
    }
    if (anyFinished)
        std::erase_if(routines_, [](const PendingRoutine& routine) { return routine.owner.expired(); });
}

void Scene::advanceServices() {
    for (size_t i = 0; i < services_.size(); ++i)
        services_[i]->advance();
}

void Scene::endOfFrame() {
    std::vector<PendingRoutine> current = std::move(endOfFrame_);
    endOfFrame_.clear();
    for (auto& routine : current) {
        if (!ownerStillRuns(routine.owner))
            continue;
        auto owner = routine.owner.lock();
        runForComponent(*owner, "in an end-of-frame routine", routine.action);
    }
}

void Scene::applyRemovals() {
    double now = engine_.clock().worldTime();
    std::vector<PendingRemoval> later;
    std::vector<PendingRemoval> current = std::move(removals_);
    removals_.clear();
    for (auto& removal : current) {
        auto node = removal.node.lock();
        if (!node || node->isRemoved())
            continue;
        if (removal.dueTime < 0.0 || now + kTimeEpsilon >= removal.dueTime)
            removeNow(*node);
        else
            later.push_back(removal);
    }
    for (auto& added : removals_)
        later.push_back(added);
    removals_ = std::move(later);
    graveyard_.clear();
}

void Scene::quit() {
    for (size_t i = 0; i < startedList_.size(); ++i) {
        auto component = startedList_[i].lock();
        if (component && component->hasNode() && !component->node().isRemoved())
            runForComponent(*component, "while quitting", [&component] { component->quit(); });
    }
}

}  // namespace eng
