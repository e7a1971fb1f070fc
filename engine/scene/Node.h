#pragma once
// A scene node: a name, an ordered list of children, a local pose (position, rotation, scale), an active
// flag and components. The world pose is cached and refreshed on demand.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"
#include "engine/scene/Component.h"

namespace eng {

class Scene;
class Node;

// A node's children and components: short lists, carved from the chunks beside the node they belong to.
using NodeList = std::vector<std::shared_ptr<Node>, ChunkAllocator<std::shared_ptr<Node>>>;
using ComponentList = std::vector<std::shared_ptr<Component>, ChunkAllocator<std::shared_ptr<Component>>>;

class Node : public std::enable_shared_from_this<Node> {
  public:
    explicit Node(std::string name = "Node");
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    // The scene this node is in; nullptr for template trees and detached nodes.
    Scene* scene() const { return scene_; }
    // The parent node; nullptr for a top-level node of a scene or a template's root.
    Node* parent() const;
    // Makes this node a child of `parent` (nullptr: top level of its scene). With `keepWorldPose` the
    // world position, rotation and (as far as possible) scale stay as they were.
    void setParent(Node* parent, bool keepWorldPose = true);

    size_t childCount() const { return children_.size(); }
    Node* child(size_t index) const;
    Node* childByName(std::string_view name) const;
    const NodeList& children() const { return children_; }
    // Appends `child` as the last child. For a tree on no parent and in no scene, such as a clone being
    // made, this skips the checks and bookkeeping a move needs; any other node moves as setParent moves it.
    void appendChild(std::shared_ptr<Node> child);
    // Makes room for `count` more children at once (a clone knows its template's shape).
    void reserveChildren(size_t count) { children_.reserve(children_.size() + count); }
    void reserveComponents(size_t count) { components_.reserve(components_.size() + count); }
    int siblingIndex() const;
    // Looks up a descendant by a path of child names such as "CameraPivot/Main Camera".
    Node* find(std::string_view path) const;
    // Names from the top-level node (or the template root) down to this one, joined by '/'.
    std::string path() const;
    // Path below `ancestor` ("" for the ancestor itself), as find() takes it.
    std::string pathFrom(const Node& ancestor) const;
    bool isDescendantOf(const Node& ancestor) const;

    // Creates a new child at the local origin.
    std::shared_ptr<Node> createChild(std::string name);

    // Local pose.
    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void setLocalPosition(const Vec3& position);
    void setLocalRotation(const Quat& rotation);
    void setLocalScale(const Vec3& scale);
    void setLocalPose(const Vec3& position, const Quat& rotation);

    // World pose.
    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    // The local scale that gives `worldScale` under `parent` (nullptr: top level), as far as a scale
    // without shear can.
    static Vec3 localScaleUnder(const Node* parent, const Vec3& worldScale);
    void setPosition(const Vec3& position);
    void setRotation(const Quat& rotation);
    void setPose(const Vec3& position, const Quat& rotation);
    const glm::mat4& localToWorld() const;
    glm::mat4 worldToLocal() const;

    Vec3 forward() const { return rotation() * kForward; }
    Vec3 up() const { return rotation() * kUp; }
    Vec3 right() const { return rotation() * kRight; }
    Vec3 transformPoint(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;
    Vec3 inverseTransformDirection(const Vec3& world) const { return glm::inverse(rotation()) * world; }
    void lookAt(const Vec3& target, const Vec3& up = kUp);

    // Changes whenever this node's world pose may have changed (for caches such as physics). Reading it
    // brings the world pose up to date, so the next move of an ancestor reaches this node again.
    uint64_t transformVersion() const {
        localToWorld();
        return version_;
    }
    // Counted by whoever mirrors this node's pose (the collision world): while watched, the node's moves
    // are listed by its scene (Scene::takeWatchedMoves), so the mirror visits only what moved.
    void watchMoves() {
        localToWorld();  // a clean node is listed by the next move of any ancestor
        ++moveWatchers_;
    }
    void unwatchMoves() { moveWatchers_ = moveWatchers_ > 0 ? moveWatchers_ - 1 : 0; }

    bool activeSelf() const { return active_; }
    // Kept up to date on every change of an active flag or a parent, so asking costs nothing.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);
    // True once the node has been removed from its scene (it may still be alive for a moment).
    bool isRemoved() const { return removed_; }

    // Components.
    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        auto component = std::make_shared<T>(std::forward<Args>(args)...);
        T& ref = *component;
        attach(std::move(component));
        return ref;
    }
    void attach(std::shared_ptr<Component> component);
    const ComponentList& components() const { return components_; }

    template <class T>
    T* getComponent() const {
        for (const auto& c : components_)
            if (auto* typed = dynamic_cast<T*>(c.get()))
                return typed;
        return nullptr;
    }
    template <class T>
    std::shared_ptr<T> getShared() const {
        for (const auto& c : components_)
            if (auto typed = std::dynamic_pointer_cast<T>(c))
                return typed;
        return nullptr;
    }
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy())
            return nullptr;
        if (auto* own = getComponent<T>())
            return own;
        for (const auto& child : children_)
            if (auto* found = child->getComponentInChildren<T>(includeInactive))
                return found;
        return nullptr;
    }
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy())
            return;
        for (const auto& c : components_)
            if (auto* typed = dynamic_cast<T*>(c.get()))
                out.push_back(typed);
        for (const auto& child : children_)
            child->getComponentsInChildren(out, includeInactive);
    }
    Component* getComponentByType(std::string_view typeName) const;

  private:
    friend class Scene;

    void markDirty();
    void refreshWorld() const;
    void adoptChild(std::shared_ptr<Node> child, int index = -1);
    std::shared_ptr<Node> detachChild(Node& child);
    void setSceneRecursive(Scene* scene);
    // Brings the cached activity of this node and its subtree in line with its parent's; true when
    // this node's changed.
    bool refreshActivity();
    // Tells the scene about a change of this node's activity.
    void reportActivityChange();

    std::string name_;
    Scene* scene_ = nullptr;
    Node* parent_ = nullptr;  // the scene's hidden root for top-level nodes
    NodeList children_;
    ComponentList components_;

    Vec3 localPosition_{0.0f};
    Quat localRotation_{kIdentity};
    Vec3 localScale_{1.0f};

    mutable glm::mat4 world_{1.0f};
    mutable Quat worldRotation_{kIdentity};
    mutable bool dirty_ = true;
    uint64_t version_ = 1;
    int moveWatchers_ = 0;
    bool moveListed_ = false;  // in its scene's list of watched moves

    bool active_ = true;
    bool activeInHierarchy_ = true;
    bool removed_ = false;
    bool isSceneRoot_ = false;
};

template <class T>
T* Component::getComponent() const {
    return node_ ? node_->getComponent<T>() : nullptr;
}

template <class T>
T* Ref<T>::get() const {
    // No lock, as for NodeRef::get.
    T* t = target_.expired() ? nullptr : raw_;
    if (!t || !t->hasNode() || t->node().isRemoved())
        return nullptr;
    return t;
}

template <class T>
Component* Ref<T>::untyped() const {
    return get();
}

template <class T>
bool Ref<T>::assign(const std::shared_ptr<Component>& component) {
    auto typed = std::dynamic_pointer_cast<T>(component);
    if (!typed && component)
        return false;
    point(typed);
    return true;
}

template <class T>
bool Ref<T>::assignFrom(Node& node) {
    auto typed = node.getShared<T>();
    point(typed);
    return typed != nullptr;
}

template <class T>
const char* Ref<T>::expectedType() const {
    if constexpr (requires { T::kTypeName; }) {
        return T::kTypeName;
    } else {
        return "Component";
    }
}

}  // namespace eng
