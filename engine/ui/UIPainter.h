#pragma once
// Turns a laid-out element tree into the overlay's draw list, in tree order (a parent under its
// children, earlier siblings under later ones): for each shown element its background colour, then its
// picture, then its text. Opacity multiplies down the tree; fully transparent parts add nothing.

#include "engine/render/Overlay.h"
#include "engine/ui/Element.h"

namespace eng {

class UIPainter {
  public:
    // `scale`: pixels per unit (UILayout::scale).
    UIPainter(Overlay& overlay, float scale) : overlay_(overlay), scale_(scale) {}

    void paint(const Element& root) { paint(root, 1.0f); }

  private:
    void paint(const Element& element, float parentOpacity);
    void addBackground(const Element& element, float opacity);
    void addPicture(const Element& element, float opacity);
    void addText(const Element& element, float opacity);
    // An overlay item covering the element's screen rectangle, with its rounded corners.
    OverlayItem itemOver(const Element& element, OverlayItem::Kind kind, const Vec4& color) const;

    Overlay& overlay_;
    float scale_;
};

}  // namespace eng
