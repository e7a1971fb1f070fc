#pragma once
// References that designers set on components: to nodes, to components and to templates.
// All are weak: a reference never keeps its target alive, and a removed target reads as empty.

#include <memory>
#include <string>

namespace eng {

class Node;
class Component;

class NodeRef {
  public:
    NodeRef() = default;
    NodeRef(const std::shared_ptr<Node>& node) : node_(node), identity_(node.get()) {}  // NOLINT: implicit
    NodeRef& operator=(const std::shared_ptr<Node>& node) {
        node_ = node;
        identity_ = node.get();
        return *this;
    }
    // Points at `node`, whose weak handle the caller has (a clone re-pointing its references).
    void assign(std::weak_ptr<Node> handle, Node* node) {
        node_ = std::move(handle);
        identity_ = node;
    }
    // The node it was pointed at while that node lives, null once it is gone; only to compare, never to
    // reach the node, so it takes no lock (which a clone would pay for every reference it re-points).
    const Node* identity() const { return node_.expired() ? nullptr : identity_; }

    Node* get() const;
    std::shared_ptr<Node> lock() const { return node_.lock(); }
    Node* operator->() const { return get(); }
    Node& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() {
        node_.reset();
        identity_ = nullptr;
    }

  private:
    std::weak_ptr<Node> node_;
    Node* identity_ = nullptr;
};

// The untyped side of a component reference, for loading, cloning and the dump.
class ComponentRefBase {
  public:
    virtual ~ComponentRefBase() = default;
    virtual Component* untyped() const = 0;
    // Points at `component` if it is of the reference's type; returns whether it was taken.
    virtual bool assign(const std::shared_ptr<Component>& component) = 0;
    // Points at the first component of the reference's type on `node`.
    virtual bool assignFrom(Node& node) = 0;
    virtual const char* expectedType() const = 0;
};

template <class T>
class Ref : public ComponentRefBase {
  public:
    Ref() = default;
    Ref(const std::shared_ptr<T>& target) : target_(target), raw_(target.get()) {}  // NOLINT: implicit

    T* get() const;
    std::shared_ptr<T> lock() const { return target_.lock(); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() {
        target_.reset();
        raw_ = nullptr;
    }

    Component* untyped() const override;
    bool assign(const std::shared_ptr<Component>& component) override;
    bool assignFrom(Node& node) override;
    const char* expectedType() const override;

  private:
    void point(const std::shared_ptr<T>& target) {
        target_ = target;
        raw_ = target.get();
    }

    std::weak_ptr<T> target_;
    T* raw_ = nullptr;  // the target while target_ has not expired (see get)
};

// A template (a prefab): a node tree kept out of the scene, to be cloned into it.
class TemplateRef {
  public:
    TemplateRef() = default;
    TemplateRef(std::string name, std::shared_ptr<const Node> root)
        : name_(std::move(name)), root_(std::move(root)) {}

    const std::string& name() const { return name_; }
    const Node* root() const { return root_.get(); }
    const std::shared_ptr<const Node>& shared() const { return root_; }
    explicit operator bool() const { return root_ != nullptr; }

  private:
    std::string name_;
    std::shared_ptr<const Node> root_;
};

}  // namespace eng
