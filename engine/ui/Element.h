#pragma once
// One element of a UI document: a box with styles and child elements. Plain elements are containers;
// Label, ImageElement (the <Image> tag) and Button add text, a picture and clicks. The document owns the
// tree; code that looks elements up holds plain pointers, valid as long as the document.
//
// Lengths are in the document's reference units (see UILayout.h). Offsets (`left`, `right`, `top`,
// `bottom`) place an element absolutely in its parent's box; an element with none of them is laid out by
// its parent's flex rules instead. Every style has a plain getter and setter, so tweens can drive
// offsets, opacity and colours through the generic float and colour tweens (UITween.h has helpers).

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Overlay.h"

namespace eng {

enum class Display { Flex, None };
enum class FlexDirection { Column, Row };
enum class Justify { Start, Center, End, SpaceBetween };
enum class Align { Stretch, Start, Center, End };
enum class Edge { Left, Right, Top, Bottom };

// A width or height: unset (auto), in units, or a percentage of the parent's size.
struct Length {
    enum class Unit { Auto, Units, Percent };
    Unit unit = Unit::Auto;
    float value = 0.0f;

    static Length units(float v) { return {Unit::Units, v}; }
    static Length percent(float v) { return {Unit::Percent, v}; }
    bool isAuto() const { return unit == Unit::Auto; }
    float resolve(float parentSize) const {
        return unit == Unit::Percent ? parentSize * value / 100.0f : value;
    }
    bool operator==(const Length&) const = default;
};

// A box on the screen in pixels, bottom-left origin, y up.
struct ScreenRect {
    Vec2 min{0.0f};
    Vec2 max{0.0f};
    Vec2 size() const { return max - min; }
    Vec2 center() const { return (min + max) * 0.5f; }
    bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

class Element {
  public:
    Element() = default;
    virtual ~Element() = default;
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    // The tree.
    Element* parent() const { return parent_; }
    size_t childCount() const { return children_.size(); }
    Element& child(size_t index) const { return *children_.at(index); }
    Element& add(std::unique_ptr<Element> child);

    // The first element below this one (depth first, in document order) named `name` and of kind T;
    // nullptr when there is none.
    template <class T = Element>
    T* find(std::string_view name) const {
        for (const auto& c : children_) {
            if (c->name_ == name)
                if (auto* typed = dynamic_cast<T*>(c.get()))
                    return typed;
            if (T* below = c->find<T>(name))
                return below;
        }
        return nullptr;
    }
    Element* query(std::string_view name) const { return find<Element>(name); }
    // This element as kind T, or nullptr.
    template <class T>
    T* as() {
        return dynamic_cast<T*>(this);
    }

    // Absolute offsets from the parent's edges, in units; unset: 0 from the getter.
    float offset(Edge edge) const { return offsets_[index(edge)].value_or(0.0f); }
    bool hasOffset(Edge edge) const { return offsets_[index(edge)].has_value(); }
    void setOffset(Edge edge, float units) {
        changeLayout(offsets_[index(edge)], std::optional<float>(units));
    }
    void clearOffset(Edge edge) { changeLayout(offsets_[index(edge)], std::optional<float>()); }
    bool positionedAbsolutely() const;
    float left() const { return offset(Edge::Left); }
    float right() const { return offset(Edge::Right); }
    float top() const { return offset(Edge::Top); }
    float bottom() const { return offset(Edge::Bottom); }
    void setLeft(float units) { setOffset(Edge::Left, units); }
    void setRight(float units) { setOffset(Edge::Right, units); }
    void setTop(float units) { setOffset(Edge::Top, units); }
    void setBottom(float units) { setOffset(Edge::Bottom, units); }

    Length width() const { return width_; }
    Length height() const { return height_; }
    void setWidth(Length width) { changeLayout(width_, width); }
    void setHeight(Length height) { changeLayout(height_, height); }
    void setWidth(float units) { setWidth(Length::units(units)); }
    void setHeight(float units) { setHeight(Length::units(units)); }
    // Shifts an absolute element back by this fraction of its own size: with (0.5, 0.5) its left and
    // bottom offsets name where its centre goes (a joystick ring under the finger).
    Vec2 pivot() const { return pivot_; }
    void setPivot(Vec2 pivot) { changeLayout(pivot_, pivot); }

    // Hidden keeps its place in the layout but draws nothing and takes no clicks, nor does anything
    // below it. Display none also takes the element (and everything below it) out of the layout.
    bool visible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }
    Display display() const { return display_; }
    void setDisplay(Display display) { changeLayout(display_, display); }
    // Multiplies down the tree; clamped to [0, 1].
    float opacity() const { return opacity_; }
    void setOpacity(float opacity);

    Vec4 backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(Vec4 color) { backgroundColor_ = color; }
    // Content path of a picture stretched over the box; empty: none.
    const std::string& backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(std::string path) { backgroundImage_ = std::move(path); }
    // The colour the picture is multiplied by.
    Vec4 tint() const { return tint_; }
    void setTint(Vec4 color) { tint_ = color; }
    float borderRadius() const { return borderRadius_; }
    void setBorderRadius(float units) { borderRadius_ = units; }

    // How the children without offsets are laid out in this element's box.
    FlexDirection flexDirection() const { return flexDirection_; }
    void setFlexDirection(FlexDirection direction) { changeLayout(flexDirection_, direction); }
    Justify justifyContent() const { return justify_; }
    void setJustifyContent(Justify justify) { changeLayout(justify_, justify); }
    Align alignItems() const { return align_; }
    void setAlignItems(Align align) { changeLayout(align_, align); }
    float gap() const { return gap_; }
    void setGap(float units) { changeLayout(gap_, units); }

    // Where the last layout put this element, in screen pixels; `laidOut()` is false when it (or an
    // element above it) has display none, or before the first layout.
    const ScreenRect& screenRect() const { return screenRect_; }
    bool laidOut() const { return laidOut_; }
    void setLayoutResult(const ScreenRect& rect, bool laidOut) {
        screenRect_ = rect;
        laidOut_ = laidOut;
    }
    // Shown on the screen right now: laid out, and this element and every one above it visible.
    bool shownOnScreen() const;

    // Whether the boxes below this root are out of date: a style that places elements (offsets, sizes,
    // pivot, display, flex rules) changed somewhere in the tree, or an element was added, since the
    // last layout. The screen lays out only such trees (and all of them when its size changes).
    bool needsLayout() const { return needsLayout_; }
    void setNeedsLayout(bool needed) { needsLayout_ = needed; }

  private:
    static size_t index(Edge edge) { return static_cast<size_t>(edge); }
    // Sets a style that places elements, flagging the tree's root when the value is new.
    template <class T>
    void changeLayout(T& style, const T& value) {
        if (style == value)
            return;
        style = value;
        layoutChanged();
    }
    void layoutChanged();

    std::string name_;
    Element* parent_ = nullptr;
    std::vector<std::unique_ptr<Element>> children_;

    std::optional<float> offsets_[4];
    Length width_;
    Length height_;
    Vec2 pivot_{0.0f};
    bool visible_ = true;
    Display display_ = Display::Flex;
    float opacity_ = 1.0f;
    Vec4 backgroundColor_{0.0f};
    std::string backgroundImage_;
    Vec4 tint_{1.0f};
    float borderRadius_ = 0.0f;
    FlexDirection flexDirection_ = FlexDirection::Column;
    Justify justify_ = Justify::Start;
    Align align_ = Align::Stretch;
    float gap_ = 0.0f;

    ScreenRect screenRect_;
    bool laidOut_ = false;
    bool needsLayout_ = true;
};

}  // namespace eng
