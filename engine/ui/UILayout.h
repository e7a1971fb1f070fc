#pragma once
// Places a document's elements on the screen.
//
// Documents are designed in a reference frame 360 units wide and 640 tall whose origin is the screen's
// bottom-left corner, x right, y up. The frame is scaled uniformly by
//     scale = min(screen width / 360, screen height / 640)
// so the whole 360 x 640 frame always fits; on a screen narrower or wider than 9:16 the frame grows
// along the spare axis (it is then screen size / scale units), still from the bottom-left corner.
// Portrait phones of 9:16 (1080 x 1920, 450 x 800) get exactly 360 x 640 units and scale = width / 360.
// Positions in pixels share eng::Input's convention: bottom-left origin, y up.

#include "engine/math/Math.h"
#include "engine/ui/Element.h"

namespace eng {

class UILayout {
  public:
    static constexpr float kReferenceWidth = 360.0f;
    static constexpr float kReferenceHeight = 640.0f;

    explicit UILayout(Vec2 screenPixels);

    float scale() const { return scale_; }
    // The frame's size in units on this screen.
    Vec2 frameUnits() const { return frameUnits_; }
    Vec2 toPixels(Vec2 units) const { return units * scale_; }
    Vec2 toUnits(Vec2 pixels) const { return pixels / scale_; }

    // Lays out `root` and everything below it over the whole frame, storing each element's screen box.
    void apply(Element& root) const;

  private:
    struct Box {
        Vec2 min{0.0f};
        Vec2 size{0.0f};
    };
    void place(Element& element, const Box& box) const;
    void layoutChildren(Element& parent, const Box& box) const;
    void layoutFlow(Element& parent, const Box& box) const;
    static Box absoluteBox(const Element& element, const Box& parent);
    static void markOutOfLayout(Element& element);

    float scale_;
    Vec2 frameUnits_;
};

}  // namespace eng
