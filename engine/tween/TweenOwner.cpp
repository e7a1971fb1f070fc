/*
 * Answers whether a tween may go on, from weak pointers to a node or a component.
 */
#include "engine/tween/TweenOwner.h"

#include "engine/scene/Node.h"

namespace eng {

TweenOwner::TweenOwner(const Node& node) : owned_(true), node_(node.weak_from_this()) {}

TweenOwner::TweenOwner(const Node* node) : owned_(true) {
    // A null pointer still counts as owned, so alive() is false and the tween is killed at its
    // first step.
    if (node)
        node_ = node->weak_from_this();
}

TweenOwner::TweenOwner(const Component& component) : owned_(true), component_(component.weak_from_this()) {}

TweenOwner::TweenOwner(const Component* component) : owned_(true) {
    if (component)
        component_ = component->weak_from_this();
}

bool TweenOwner::alive() const {
    if (!owned_)
        return true;
    if (auto node = node_.lock())
        return !node->isRemoved();
    // The node is asked for only once hasNode() has confirmed it.
    if (auto component = component_.lock())
        return component->hasNode() && !component->node().isRemoved();
    return false;
}

}  // namespace eng
