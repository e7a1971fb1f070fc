#pragma once
// Where on the screen a node's drawn parts land: every corner of its active meshes and the box of its
// active world texts, projected through a camera. Framing tests ask whether a whole thing is in view,
// clear of the overlay, or clear of another thing, without a GL context.

#include <ostream>
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Camera.h"
#include "engine/scene/Node.h"
#include "engine/ui/Element.h"

namespace game {

struct ScreenBox {
    eng::Vec2 min{1e9f};
    eng::Vec2 max{-1e9f};
    bool behindCamera = false;  // a part lies behind the camera, so it cannot be whole in view

    bool empty() const { return min.x > max.x || min.y > max.y; }
    void add(eng::Vec2 point) {
        min = glm::min(min, point);
        max = glm::max(max, point);
    }
    bool overlaps(const ScreenBox& other) const {
        return !empty() && !other.empty() && min.x < other.max.x && other.min.x < max.x &&
               min.y < other.max.y && other.min.y < max.y;
    }
    // Whole inside [margin, screen - margin] on both axes.
    bool insideScreen(eng::Vec2 screen, float margin = 0.0f) const {
        return !empty() && !behindCamera && min.x >= margin && min.y >= margin &&
               max.x <= screen.x - margin && max.y <= screen.y - margin;
    }
};

std::ostream& operator<<(std::ostream& out, const ScreenBox& box);

ScreenBox screenFootprint(const eng::Node& root, const eng::Camera& camera, eng::Vec2 screen);
// One box per drawn part (mesh or text) under `root`: finer than the whole footprint where the parts stand
// apart, as a planet and the arrow above it do.
std::vector<ScreenBox> partFootprints(const eng::Node& root, const eng::Camera& camera, eng::Vec2 screen);

// An element of a UI document that paints something (a picture, a colour or a text) where it lies.
struct OverlayPart {
    std::string name;
    ScreenBox box;
};
// The painted elements shown on this screen, after laying the document out for it: what a thing in the
// world must stay clear of to be seen whole.
std::vector<OverlayPart> paintedOverlay(eng::Element& root, eng::Vec2 screen);

// The screen sizes the game is framed for: small, 9:16, tall, tablet, landscape.
const std::vector<eng::Vec2>& phoneScreens();

}  // namespace game
