/*
 * Gives the component its element tree: an empty root from construction, so root() can be used
 * early, then the parsed markup once created() runs.
 */
#include "engine/ui/UIDocument.h"

#include "engine/scene/Engine.h"
#include "engine/scene/JsonFields.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UIMarkup.h"
#include "engine/ui/UIScreen.h"

namespace eng {

UIDocument::UIDocument() : root_(std::make_unique<Element>()) {}

UIDocument::UIDocument(const UIDocument& other)
    : ComponentOf<UIDocument>(other),
      source(other.source),
      sortOrder(other.sortOrder),
      root_(std::make_unique<Element>()) {}

void UIDocument::created() {
    if (source.empty())
        throw ContentError(node().path() + ": UIDocument has no source");
    // Replaces the empty root, so element pointers taken earlier dangle. A load that throws leaves
    // the document unregistered.
    root_ = UIMarkup::load(engine().content().file(source), source);
    scene().service<UIScreen>().add(*this);
}

}  // namespace eng
