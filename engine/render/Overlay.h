#pragma once
// The screen overlay of one frame: rectangles, pictures and text in screen pixels (origin at the
// bottom-left corner, y up), drawn over the 3D scene in the order they were added. The UI toolkit fills
// it every frame; the renderer draws it last. Headless runs fill it too (tests read it), they only skip
// the drawing.

#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/scene/SceneService.h"

namespace eng {

class Scene;

enum class TextAlign { Left, Center, Right };

struct OverlayItem {
    enum class Kind { Rect, Text };
    Kind kind = Kind::Rect;
    Vec2 min{0.0f};  // lower-left corner, pixels
    Vec2 max{0.0f};  // upper-right corner, pixels
    Vec4 color{1.0f};
    float cornerRadius = 0.0f;  // pixels
    std::string image;          // content-relative picture path; empty: a plain rectangle
    // Text: drawn inside [min, max], vertically centred, aligned as `align`.
    std::string text;
    float fontSize = 16.0f;  // pixels
    TextAlign align = TextAlign::Center;
    Vec4 outlineColor{0.0f, 0.0f, 0.0f, 0.0f};
    float outlineWidth = 0.0f;  // pixels
    bool bold = false;
};

class Overlay : public SceneService {
  public:
    explicit Overlay(Scene&) {}

    void clear() { items_.clear(); }
    void add(OverlayItem item) { items_.push_back(std::move(item)); }
    const std::vector<OverlayItem>& items() const { return items_; }

  private:
    std::vector<OverlayItem> items_;
};

}  // namespace eng
