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
    // Each raw pointer is the target of its handle while that has not expired: alive() runs for every
    // tween every frame, and a weak lock costs more than the rest of it.
    std::weak_ptr<const Node> node_;
    const Node* nodePtr_ = nullptr;
    std::weak_ptr<const Component> component_;
    const Component* componentPtr_ = nullptr;
};

}  // namespace eng
