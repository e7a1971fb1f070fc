#pragma once
// What a tween acts on or answers to: a node or a component, held weakly. A tween whose owner has been
// removed from the scene stops at once and never touches it again.

#include <memory>

namespace eng {

class Node;
class Component;

class TweenOwner {
  public:
    // No owner: always alive (sequences, which answer to the tweens inside them).
    TweenOwner() = default;
    TweenOwner(const Node& node);            // NOLINT: implicit by design
    TweenOwner(const Node* node);            // NOLINT
    TweenOwner(const Component& component);  // NOLINT
    TweenOwner(const Component* component);  // NOLINT

    bool alive() const;

  private:
    bool owned_ = false;
    std::weak_ptr<const Node> node_;
    std::weak_ptr<const Component> component_;
};

}  // namespace eng
