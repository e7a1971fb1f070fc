#pragma once
// Looks up what an overlay component drives in the UI document on its own node. A document without it
// is a content fault, reported like a broken file rather than met later as a missing element.

#include <string>
#include <string_view>

#include "engine/scene/Component.h"
#include "engine/scene/JsonFields.h"
#include "engine/scene/Node.h"
#include "engine/ui/Element.h"
#include "engine/ui/UIDocument.h"

namespace game {

// The root of the UI document beside `owner`.
inline const eng::Element& documentRoot(const eng::Component& owner) {
    auto* document = owner.getComponent<eng::UIDocument>();
    if (!document)
        throw eng::ContentError(std::string(owner.typeName()) + ": node \"" + owner.node().path() +
                                "\" has no UIDocument");
    return document->root();
}

// The element `name` of kind T below `under`, for `owner`.
template <class T>
T& requiredElement(const eng::Component& owner, const eng::Element& under, std::string_view name) {
    T* element = under.find<T>(name);
    if (!element)
        throw eng::ContentError(std::string(owner.typeName()) + ": the UI document has no element \"" +
                                std::string(name) + "\" of the kind it needs");
    return *element;
}

}  // namespace game
