/*
 * Walks an element tree depth first and appends overlay items, so the order of the add calls is
 * the drawing order. Boxes come ready in screen pixels from the last layout, while corner radii,
 * font sizes and outline widths are multiplied by scale_ here. A hidden element ends the walk for
 * its whole subtree.
 */
#include "engine/ui/UIPainter.h"

#include "engine/ui/Label.h"

namespace eng {
namespace {

Vec4 faded(Vec4 color, float opacity) {
    return Vec4(color.r, color.g, color.b, color.a * opacity);
}

}  // namespace

void UIPainter::paint(const Element& element, float parentOpacity) {
    if (!element.laidOut() || !element.visible())
        return;
    // A parent at 0.5 holding a child at 0.5 gives the child 0.25; a background alpha of 0.8 then
    // ends up as 0.2.
    float opacity = parentOpacity * element.opacity();
    if (opacity <= 0.0f)
        return;
    addBackground(element, opacity);
    addPicture(element, opacity);
    addText(element, opacity);
    for (size_t i = 0; i < element.childCount(); ++i)
        paint(element.child(i), opacity);
}

OverlayItem UIPainter::itemOver(const Element& element, OverlayItem::Kind kind, const Vec4& color) const {
    OverlayItem item;
    item.kind = kind;
    item.min = element.screenRect().min;
    item.max = element.screenRect().max;
    item.color = color;
    item.cornerRadius = element.borderRadius() * scale_;
    return item;
}

void UIPainter::addBackground(const Element& element, float opacity) {
    Vec4 color = faded(element.backgroundColor(), opacity);
    if (color.a <= 0.0f)
        return;
    overlay_.add(itemOver(element, OverlayItem::Kind::Rect, color));
}

void UIPainter::addPicture(const Element& element, float opacity) {
    Vec4 color = faded(element.tint(), opacity);
    if (element.backgroundImage().empty() || color.a <= 0.0f)
        return;
    // The tint becomes the item's colour, and the picture keeps the corner radius of the
    // background under it.
    OverlayItem item = itemOver(element, OverlayItem::Kind::Rect, color);
    item.image = element.backgroundImage();
    overlay_.add(std::move(item));
}

void UIPainter::addText(const Element& element, float opacity) {
    const Label* label = dynamic_cast<const Label*>(&element);
    if (label == nullptr || label->text().empty())
        return;
    Vec4 color = faded(label->textColor(), opacity);
    if (color.a <= 0.0f)
        return;
    OverlayItem item = itemOver(element, OverlayItem::Kind::Text, color);
    item.cornerRadius = 0.0f;
    item.text = label->text();
    item.fontSize = label->fontSize() * scale_;
    item.align = label->textAlign();
    item.bold = label->bold();
    item.outlineWidth = label->outlineWidth() * scale_;
    // Faded on its own, but it needs visible text: a text colour with zero alpha has already
    // returned.
    item.outlineColor = faded(label->outlineColor(), opacity);
    overlay_.add(std::move(item));
}

}  // namespace eng
