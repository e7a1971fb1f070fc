/*
 * Turns styles into pixel boxes by walking the tree from the root down. A box is computed in
 * reference units and converted to pixels only when stored, and the unit box is what the children
 * are then placed in. Within one parent, children with offsets are placed first and the rest share
 * the flow along the flex axis. Subtrees with display none are only flagged as not laid out.
 */
#include "engine/ui/UILayout.h"

#include <algorithm>
#include <vector>

namespace eng {
namespace {

// Axis 0 is x, axis 1 is y. A column runs down the screen (against y), a row along x.
struct Axes {
    int main;
    int cross;
};

Axes axesOf(FlexDirection direction) {
    return direction == FlexDirection::Row ? Axes{0, 1} : Axes{1, 0};
}

Length lengthOn(const Element& e, int axis) {
    return axis == 0 ? e.width() : e.height();
}

}  // namespace

UILayout::UILayout(Vec2 screenPixels) {
    // At least one pixel per axis keeps the scale above zero, which the divisions here and in
    // toUnits need.
    Vec2 screen = glm::max(screenPixels, Vec2(1.0f));
    // For 1080 x 2400 this is min(3, 3.75) = 3, giving a frame of 360 x 800 units.
    scale_ = std::min(screen.x / kReferenceWidth, screen.y / kReferenceHeight);
    frameUnits_ = screen / scale_;
}

void UILayout::apply(Element& root) const {
    root.setNeedsLayout(false);
    if (root.display() == Display::None) {
        markOutOfLayout(root);
        return;
    }
    place(root, Box{Vec2(0.0f), frameUnits_});
}

void UILayout::place(Element& element, const Box& box) const {
    element.setLayoutResult(ScreenRect{toPixels(box.min), toPixels(box.min + box.size)}, true);
    layoutChildren(element, box);
}

void UILayout::layoutChildren(Element& parent, const Box& box) const {
    for (size_t i = 0; i < parent.childCount(); ++i) {
        Element& child = parent.child(i);
        if (child.display() == Display::None)
            markOutOfLayout(child);
        else if (child.positionedAbsolutely())
            place(child, absoluteBox(child, box));
    }
    layoutFlow(parent, box);
}

void UILayout::layoutFlow(Element& parent, const Box& box) const {
    std::vector<Element*> flow;
    for (size_t i = 0; i < parent.childCount(); ++i) {
        Element& child = parent.child(i);
        if (child.display() != Display::None && !child.positionedAbsolutely())
            flow.push_back(&child);
    }
    if (flow.empty())
        return;

    Axes axes = axesOf(parent.flexDirection());
    float room = box.size[axes.main];
    float gaps = parent.gap() * static_cast<float>(flow.size() - 1);

    float sized = 0.0f;
    int unsized = 0;
    for (Element* child : flow) {
        Length length = lengthOn(*child, axes.main);
        if (length.isAuto())
            ++unsized;
        else
            sized += length.resolve(room);
    }
    // With 640 units of room, a gap of 10 and three children, one 100 long and two auto, 520 is
    // left and the autos get 260 each. When fixed sizes overfill the room this is 0: autos shrink
    // to nothing and the rest run past the end.
    float free = std::max(0.0f, room - sized - gaps);
    float share = unsized > 0 ? free / static_cast<float>(unsized) : 0.0f;
    // Auto children have used up the spare room, so justification has nothing left to distribute.
    if (unsized > 0)
        free = 0.0f;

    float lead = 0.0f;
    float between = parent.gap();
    switch (parent.justifyContent()) {
        case Justify::Start:
            break;
        case Justify::Center:
            lead = free * 0.5f;
            break;
        case Justify::End:
            lead = free;
            break;
        case Justify::SpaceBetween:
            // Three children of 100 in 400 with a gap of 10 leave 80 free, so the spacing becomes
            // 10 + 40 = 50. A lone child is centred, which also avoids dividing by zero.
            if (flow.size() > 1)
                between += free / static_cast<float>(flow.size() - 1);
            else
                lead = free * 0.5f;
            break;
    }

    float cursor = lead;  // distance from the start edge along the main axis
    for (Element* child : flow) {
        Length mainLength = lengthOn(*child, axes.main);
        float mainSize = mainLength.isAuto() ? share : mainLength.resolve(room);
        Length crossLength = lengthOn(*child, axes.cross);
        float crossRoom = box.size[axes.cross];
        float crossSize = crossLength.isAuto() ? crossRoom : crossLength.resolve(crossRoom);

        float crossStart = 0.0f;  // distance from the start edge (left for a column, top for a row)
        if (parent.alignItems() == Align::Center)
            crossStart = (crossRoom - crossSize) * 0.5f;
        else if (parent.alignItems() == Align::End)
            crossStart = crossRoom - crossSize;

        Box placed;
        placed.size[axes.main] = mainSize;
        placed.size[axes.cross] = crossSize;
        if (axes.main == 0) {  // row: left to right; cross start is the top edge
            placed.min.x = box.min.x + cursor;
            // Boxes are stored by their bottom-left corner with y up, so a distance from the top
            // also has to subtract the child's own height.
            placed.min.y = box.min.y + box.size.y - crossStart - crossSize;
        } else {  // column: top to bottom; cross start is the left edge
            placed.min.y = box.min.y + box.size.y - cursor - mainSize;
            placed.min.x = box.min.x + crossStart;
        }
        place(*child, placed);
        cursor += mainSize + between;
    }
}

UILayout::Box UILayout::absoluteBox(const Element& e, const Box& parent) {
    Box box;
    const Edge starts[2] = {Edge::Left, Edge::Bottom};
    const Edge ends[2] = {Edge::Right, Edge::Top};
    for (int axis = 0; axis < 2; ++axis) {
        Edge start = starts[axis];
        Edge end = ends[axis];
        float room = parent.size[axis];
        Length length = lengthOn(e, axis);
        // Two opposite offsets define an auto size: left 10 and right 20 in a 360 wide parent give
        // 330. With an explicit size the start offset wins and the end one is ignored.
        bool stretched = length.isAuto() && e.hasOffset(start) && e.hasOffset(end);
        float size = stretched ? room - e.offset(start) - e.offset(end) : length.resolve(room);
        float origin = 0.0f;
        if (e.hasOffset(start) || !e.hasOffset(end))
            origin = e.offset(start);
        else
            origin = room - e.offset(end) - size;
        // Left 100, width 40 and pivot 0.5 put the left edge at 80. A stretched axis has both
        // edges fixed, so the pivot must not move it.
        if (!stretched)
            origin -= e.pivot()[axis] * size;
        box.min[axis] = parent.min[axis] + origin;
        box.size[axis] = std::max(0.0f, size);
    }
    return box;
}

void UILayout::markOutOfLayout(Element& element) {
    // Keeps the last box and clears only the flag. Descendants need it too, because
    // shownOnScreen() reads the element's own flag.
    element.setLayoutResult(element.screenRect(), false);
    for (size_t i = 0; i < element.childCount(); ++i)
        markOutOfLayout(element.child(i));
}

}  // namespace eng
