/*
 * Keeps a tree in which parents hold shared pointers to their children and children point back
 * without owning. Setters change the local pose and call markDirty, which spreads down the tree;
 * world poses are rebuilt only when read, through localToWorld. Activity is handled eagerly
 * instead: refreshActivity updates the cached flags at once, and the scene is told afterwards, for
 * the topmost changed node only. Moves between parents go through detachChild and adoptChild,
 * which keep the links and caches in step.
 */
#include "engine/scene/Node.h"

#include <algorithm>

#include "engine/scene/Prefetch.h"
#include "engine/scene/Scene.h"

namespace eng {

// No lock: a node is owned on this thread only, so one that has not expired is there for the caller as
// long as a lock taken and dropped here would have kept it; and the lock costs more than the rest of a
// look-up made thousands of times a frame.
Node* NodeRef::get() const {
    Node* node = node_.expired() ? nullptr : identity_;
    return node && !node->isRemoved() ? node : nullptr;
}

Node::Node(std::string name) : name_(std::move(name)) {}

Node::~Node() {
    // A scene's teardown frees its nodes depth first; see Prefetch.h.
    prefetchEach(children_);
    prefetchEach(components_);
    // Children and components are shared, so others may keep them alive past this node; clearing
    // the back pointers stops them from reaching freed memory.
    for (auto& child : children_)
        child->parent_ = nullptr;
    for (auto& component : components_)
        component->node_ = nullptr;
}

Node* Node::parent() const {
    return parent_ && !parent_->isSceneRoot_ ? parent_ : nullptr;
}

Node* Node::child(size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
}

Node* Node::childByName(std::string_view name) const {
    for (const auto& child : children_)
        if (child->name_ == name)
            return child.get();
    return nullptr;
}

int Node::siblingIndex() const {
    if (!parent_)
        return 0;
    const auto& siblings = parent_->children_;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this)
            return static_cast<int>(i);
    return -1;
}

// Walks down one name at a time. Empty parts and "." are skipped, so "a//./b" finds the same node
// as "a/b", and an empty path gives this node. Among children of the same name the first wins,
// even if only a later one has the rest of the path.
Node* Node::find(std::string_view path) const {
    const Node* current = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        if (!part.empty() && part != ".") {
            current = current->childByName(part);
            if (!current)
                return nullptr;
        }
        if (slash == std::string_view::npos)
            break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Node*>(current);
}

std::string Node::path() const {
    if (!parent_ || parent_->isSceneRoot_)
        return name_;
    return parent_->path() + "/" + name_;
}

std::string Node::pathFrom(const Node& ancestor) const {
    if (this == &ancestor || !parent_)
        return std::string();
    if (parent_ == &ancestor)
        return name_;
    return parent_->pathFrom(ancestor) + "/" + name_;
}

// A node counts as its own descendant, so the cycle test in setParent also refuses a node as its
// own parent.
bool Node::isDescendantOf(const Node& ancestor) const {
    for (const Node* n = this; n; n = n->parent_)
        if (n == &ancestor)
            return true;
    return false;
}

std::shared_ptr<Node> Node::createChild(std::string name) {
    auto child = std::make_shared<Node>(std::move(name));
    adoptChild(child);
    return child;
}

void Node::appendChild(std::shared_ptr<Node> child) {
    if (child->parent_ || child->scene_ || child.get() == this || isDescendantOf(*child)) {
        child->setParent(this, false);
        return;
    }
    adoptChild(std::move(child));
}

// The parent link is set before refreshActivity, which reads the parent's flag. An index outside
// the list appends. Activity changes aren't reported here; setParent does that once the move is
// complete.
void Node::adoptChild(std::shared_ptr<Node> child, int index) {
    Node& adopted = *child;
    adopted.parent_ = this;
    if (index < 0 || index >= static_cast<int>(children_.size()))
        children_.push_back(std::move(child));
    else
        children_.insert(children_.begin() + index, std::move(child));
    adopted.markDirty();
    adopted.refreshActivity();
    if (adopted.scene_ != scene_)
        adopted.setSceneRecursive(scene_);
}

std::shared_ptr<Node> Node::detachChild(Node& child) {
    auto it =
        std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == &child; });
    if (it == children_.end())
        return nullptr;
    // Erasing the entry may drop the last owner, so a copy is taken first. `scene_` stays as it
    // was, and adoptChild walks the subtree only if the new parent's scene differs.
    auto kept = *it;
    children_.erase(it);
    child.parent_ = nullptr;
    child.refreshActivity();
    return kept;
}

void Node::setSceneRecursive(Scene* scene) {
    scene_ = scene;
    for (auto& child : children_)
        child->setSceneRecursive(scene);
}

void Node::setParent(Node* newParent, bool keepWorldPose) {
    if (!newParent && scene_)
        newParent = &scene_->root();
    if (newParent == parent_)
        return;
    if (newParent && newParent->isDescendantOf(*this))
        return;  // would make a cycle
    // Only a move that keeps the world pose needs it; cloning a template moves every node without.
    Vec3 worldPosition{0.0f};
    Quat worldRotation = kIdentity;
    Vec3 worldScale{1.0f};
    if (keepWorldPose) {
        // These have to be read before the node is detached, since they depend on the old parent.
        worldPosition = position();
        worldRotation = rotation();
        worldScale = lossyScale();
    }
    // Detaching can flip the cached flag for a moment, so only the states before and after the
    // whole move are compared: going from one inactive parent to another reports nothing.
    bool wasActive = activeInHierarchy();
    std::shared_ptr<Node> self = parent_ ? parent_->detachChild(*this) : shared_from_this();
    if (newParent)
        newParent->adoptChild(self);
    if (keepWorldPose) {
        localScale_ = localScaleUnder(newParent, worldScale);
        setPose(worldPosition, worldRotation);
    }
    markDirty();
    if (wasActive != activeInHierarchy())
        reportActivityChange();
}

void Node::markDirty() {
    ++version_;
    if (scene_) {
        scene_->noteTransformChange();
        // While `moveListed_` is set, further moves don't list the node again.
        if (moveWatchers_ > 0 && !moveListed_) {
            moveListed_ = true;
            scene_->noteWatchedMove(*this);
        }
    }
    // The descendants of a dirty node are dirty and listed already, and nobody has read their versions
    // since (reading one refreshes the world pose), so a build that poses a block many times walks its
    // subtree once.
    if (dirty_)
        return;
    dirty_ = true;
    for (auto& child : children_)
        child->markDirty();
}

void Node::refreshWorld() const {
    if (!dirty_)
        return;
    glm::mat4 local = composeTrs(localPosition_, localRotation_, localScale_);
    if (parent_ && !parent_->isSceneRoot_) {
        // This call also refreshes the parent's `worldRotation_`, so it must come before the next
        // line reads it. The rotation is kept apart from the matrix because uneven scale makes it
        // hard to recover from there.
        world_ = parent_->localToWorld() * local;
        worldRotation_ = glm::normalize(parent_->worldRotation_ * localRotation_);
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
    }
    dirty_ = false;
}

void Node::setLocalPosition(const Vec3& position) {
    localPosition_ = position;
    markDirty();
}

void Node::setLocalRotation(const Quat& rotation) {
    localRotation_ = glm::normalize(rotation);
    markDirty();
}

void Node::setLocalScale(const Vec3& scale) {
    localScale_ = scale;
    markDirty();
}

void Node::setLocalPose(const Vec3& position, const Quat& rotation) {
    localPosition_ = position;
    localRotation_ = glm::normalize(rotation);
    markDirty();
}

const glm::mat4& Node::localToWorld() const {
    if (parent_ && !parent_->isSceneRoot_)
        parent_->localToWorld();
    refreshWorld();
    return world_;
}

glm::mat4 Node::worldToLocal() const {
    return glm::inverse(localToWorld());
}

Vec3 Node::position() const {
    return Vec3(localToWorld()[3]);
}

Quat Node::rotation() const {
    localToWorld();
    return worldRotation_;
}

// Divides by the size of the parent's scale, then applies its sign: world 2 under -4 gives 2 / 4 *
// -1 = -0.5, and -0.5 * -4 is 2 again. Under a scale of 0 the sign is 0, so the result is 0 and
// not infinity.
Vec3 Node::localScaleUnder(const Node* parent, const Vec3& worldScale) {
    Vec3 parentScale = parent ? parent->lossyScale() : Vec3(1.0f);
    return worldScale / glm::max(glm::abs(parentScale), Vec3(1e-12f)) * glm::sign(parentScale);
}

// Multiplies scales component by component and ignores the rotations between nodes, so it is only
// approximate below an unevenly scaled parent with a turned child.
Vec3 Node::lossyScale() const {
    Vec3 scale = localScale_;
    for (const Node* n = parent(); n; n = n->parent())
        scale *= n->localScale_;
    return scale;
}

void Node::setPosition(const Vec3& position) {
    Node* p = parent();
    // With the parent at (10, 0, 0), unrotated and scaled by 2, world (14, 0, 0) becomes local (2,
    // 0, 0).
    localPosition_ = p ? Vec3(glm::inverse(p->localToWorld()) * glm::vec4(position, 1.0f)) : position;
    markDirty();
}

void Node::setRotation(const Quat& rotation) {
    Node* p = parent();
    localRotation_ = glm::normalize(p ? glm::inverse(p->rotation()) * rotation : rotation);
    markDirty();
}

void Node::setPose(const Vec3& position, const Quat& rotation) {
    Node* p = parent();
    if (p) {
        localPosition_ = Vec3(glm::inverse(p->localToWorld()) * glm::vec4(position, 1.0f));
        localRotation_ = glm::normalize(glm::inverse(p->rotation()) * rotation);
    } else {
        localPosition_ = position;
        localRotation_ = glm::normalize(rotation);
    }
    markDirty();
}

Vec3 Node::transformPoint(const Vec3& local) const {
    return Vec3(localToWorld() * glm::vec4(local, 1.0f));
}

Vec3 Node::inverseTransformPoint(const Vec3& world) const {
    return Vec3(worldToLocal() * glm::vec4(world, 1.0f));
}

void Node::lookAt(const Vec3& target, const Vec3& up) {
    setRotation(lookRotation(target - position(), up));
}

// Works from the parent's cached flag, so that one has to be up to date first.
bool Node::refreshActivity() {
    bool active = active_ && (!parent_ || parent_->activeInHierarchy_);
    if (active == activeInHierarchy_)
        return false;  // nor can anything below have changed
    activeInHierarchy_ = active;
    for (auto& child : children_)
        child->refreshActivity();
    return true;
}

void Node::reportActivityChange() {
    if (!scene_)
        return;
    if (activeInHierarchy_)
        scene_->nodeActivated(*this);
    else
        scene_->nodeDeactivated(*this);
}

// Under an inactive parent only the node's own flag changes; refreshActivity then returns false
// and the scene hears nothing.
void Node::setActive(bool active) {
    if (active_ == active)
        return;
    active_ = active;
    if (refreshActivity())
        reportActivityChange();
}

void Node::attach(std::shared_ptr<Component> component) {
    component->node_ = this;
    Component& ref = *component;
    components_.push_back(std::move(component));
    // By now the component is linked and listed, so the scene can reach its node. On an inactive
    // node, or outside a scene, attaching is silent.
    if (scene_ && activeInHierarchy())
        scene_->componentAttached(ref);
}

// Compares whole names and returns the first match in the order of attachment.
Component* Node::getComponentByType(std::string_view typeName) const {
    for (const auto& c : components_)
        if (c->typeName() == typeName)
            return c.get();
    return nullptr;
}

}  // namespace eng
