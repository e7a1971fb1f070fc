/*
 * Links elements into an owned tree and answers questions that depend on ancestors, climbing the
 * parent pointers to reach the root or to test visibility.
 */
#include "engine/ui/Element.h"

#include <algorithm>

namespace eng {

Element& Element::add(std::unique_ptr<Element> child) {
    child->parent_ = this;
    children_.push_back(std::move(child));
    layoutChanged();
    return *children_.back();
}

void Element::layoutChanged() {
    Element* root = this;
    while (root->parent_ != nullptr)
        root = root->parent_;
    root->needsLayout_ = true;
}

bool Element::positionedAbsolutely() const {
    for (const auto& o : offsets_)
        if (o.has_value())
            return true;
    return false;
}

void Element::setOpacity(float opacity) {
    opacity_ = std::clamp(opacity, 0.0f, 1.0f);
}

bool Element::shownOnScreen() const {
    // One flag is enough here, since the layout clears it for whole subtrees; hiding leaves it
    // set, hence the climb.
    if (!laidOut_)
        return false;
    for (const Element* e = this; e != nullptr; e = e->parent_)
        if (!e->visible_)
            return false;
    return true;
}

}  // namespace eng
