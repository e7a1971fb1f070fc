/*
 * Ties a tween to a node or component through a weak handle and works out whether that target
 * still stands.
 */
#include "engine/tween/TweenOwner.h"

#include "engine/scene/Node.h"

namespace eng {

TweenOwner::TweenOwner(const Node& node) : TweenOwner(&node) {}

// A null pointer still counts as owned, so alive() is false from the start, unlike a
// default-constructed owner.
TweenOwner::TweenOwner(const Node* node) : owned_(true) {
    if (node) {
        node_ = node->weak_from_this();
        nodePtr_ = node;
    }
}

TweenOwner::TweenOwner(const Component& component) : TweenOwner(&component) {}

TweenOwner::TweenOwner(const Component* component) : owned_(true) {
    if (component) {
        component_ = component->weak_from_this();
        componentPtr_ = component;
    }
}

bool TweenOwner::alive() const {
    if (!owned_)
        return true;
    // The raw pointer may be followed only while its handle is unexpired.
    if (!node_.expired())
        return !nodePtr_->isRemoved();
    if (!component_.expired())
        return componentPtr_->hasNode() && !componentPtr_->node().isRemoved();
    return false;
}

}  // namespace eng
