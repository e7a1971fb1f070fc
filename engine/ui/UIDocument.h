#pragma once
// A UI document on a node: the markup file `source` (a content path such as "ui/Hud.xml", format in
// UIMarkup.h), loaded when the component is created, and drawn over the scene while the node is active.
// Elements are found by name under the root:
//
//   auto* doc = getComponent<eng::UIDocument>();
//   eng::Label* money = doc->root().find<eng::Label>("MoneyLabel");
//   eng::Button* retry = doc->root().find<eng::Button>("RetryButton");
//   retry->onClick(eng::Callback<>::bind(this, &Ui::retryPressed));
//   retry->setDisplay(eng::Display::None);
//
// Layout (of what changed), input and drawing happen in the scene's UIScreen, once per frame after the
// tweens.

#include <memory>
#include <string>

#include "engine/scene/Component.h"
#include "engine/ui/Element.h"

namespace eng {

class UIDocument : public ComponentOf<UIDocument> {
  public:
    static constexpr const char* kTypeName = "UIDocument";

    std::string source;  // content path of the markup
    int sortOrder = 0;   // higher: drawn over lower and takes presses first

    UIDocument();
    // Copies the designer's fields; the clone loads its own tree when it is created.
    UIDocument(const UIDocument& other);

    void describe(Fields& f) override {
        f.field("source", source);
        f.field("sortOrder", sortOrder);
    }
    // Loads `source`. Throws ContentError (file and line) for markup that cannot be read.
    void created() override;

    Element& root() { return *root_; }
    const Element& root() const { return *root_; }

  private:
    std::unique_ptr<Element> root_;
};

}  // namespace eng
