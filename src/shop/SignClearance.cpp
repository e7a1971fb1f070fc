/*
 * Shrinks a sign in the world towards its pivot so that its picture on screen stays off chosen UI
 * controls. Each update gathers the padded rectangles of the visible controls, projects the sign's
 * corners, and takes the largest stepped scale whose box touches none of them. The pivot takes a
 * smaller scale at once but grows back gradually. scale_ carries over between frames, both to ease
 * the growth and to undo the sign's current shrink before measuring.
 */
#include "shop/SignClearance.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/scene/JsonFields.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Element.h"
#include "engine/ui/UIDocument.h"
#include "engine/ui/UILayout.h"

namespace game {

namespace {

constexpr int kScaleSteps = 20;

// The comparisons are strict, so boxes that merely share an edge do not overlap.
bool overlaps(eng::Vec2 min, eng::Vec2 max, eng::Vec2 otherMin, eng::Vec2 otherMax) {
    return min.x < otherMax.x && otherMin.x < max.x && min.y < otherMax.y && otherMin.y < max.y;
}

}  // namespace

void SignClearance::describe(eng::Fields& f) {
    f.field("pivot", pivot);
    f.field("sign", sign);
    f.field("signSize", signSize);
    f.field("overlay", overlay);
    f.field("keepClearOf", keepClearOf);
    f.field("marginUnits", marginUnits);
    f.field("regrowRate", regrowRate);
}

// The elements are looked up once, on the first frame, when every document has been read.
void SignClearance::controlsOnScreen(eng::Vec2 screen) {
    if (!controlsFound_) {
        // Set before the search, so a missing overlay or name is not looked for again.
        controlsFound_ = true;
        auto* document = overlay ? overlay->getComponent<eng::UIDocument>() : nullptr;
        for (const std::string& name : keepClearOf)
            if (const eng::Element* element = document ? document->root().find<eng::Element>(name) : nullptr)
                controls_.push_back(element);
    }
    rects_.clear();
    float margin = marginUnits * eng::UILayout(screen).scale();
    for (const eng::Element* element : controls_) {
        if (!element->shownOnScreen())
            continue;
        const eng::ScreenRect& at = element->screenRect();
        rects_.push_back({at.min - eng::Vec2(margin), at.max + eng::Vec2(margin)});
    }
}

float SignClearance::fittingScale(eng::Vec2 foot, const std::array<eng::Vec2, 4>& corners,
                                  const std::vector<Rect>& rects) {
    // Tries 1.0, 0.95, 0.9 and so on down to 0.05. The test uses the upright box around the
    // corners, so a tilted sign needs more room than its outline.
    for (int step = kScaleSteps; step > 0; --step) {
        float scale = static_cast<float>(step) / kScaleSteps;
        eng::Vec2 min(1e9f), max(-1e9f);
        for (eng::Vec2 corner : corners) {
            eng::Vec2 at = foot + (corner - foot) * scale;
            min = glm::min(min, at);
            max = glm::max(max, at);
        }
        bool clear = std::none_of(rects.begin(), rects.end(),
                                  [&](const Rect& rect) { return overlaps(min, max, rect.min, rect.max); });
        if (clear)
            return scale;
    }
    return 0.0f;
}

// The sign's corners are taken at full size: its node's pose with this component's scale taken out.
void SignClearance::update() {
    eng::Camera* camera = eng::Camera::main(scene());
    if (!camera || !pivot || !sign)
        return;
    eng::Vec2 screen = engine().screenSize();
    controlsOnScreen(screen);
    float wanted = 1.0f;
    eng::Vec3 foot = camera->worldToScreenPoint(pivot->position(), screen);
    // With no visible control, or the pivot behind the camera, the wanted scale stays 1.
    if (!rects_.empty() && foot.z > 0.0f) {
        const glm::mat4& toWorld = sign->localToWorld();
        eng::Vec3 pivotAt = pivot->position();
        constexpr std::array<eng::Vec2, 4> kCorners{eng::Vec2(-0.5f, -0.5f), eng::Vec2(0.5f, -0.5f),
                                                    eng::Vec2(-0.5f, 0.5f), eng::Vec2(0.5f, 0.5f)};
        std::array<eng::Vec2, 4> corners{};
        for (size_t i = 0; i < kCorners.size(); ++i) {
            eng::Vec3 world(toWorld * eng::Vec4(kCorners[i] * signSize, 0.0f, 1.0f));
            // At scale 0.5, a corner 1 unit from the pivot counts as 2 units away. Measuring the
            // shrunken sign instead would make it seem to fit, grow and shrink again.
            eng::Vec3 unscaled = pivotAt + (world - pivotAt) / std::max(scale_, 1e-3f);
            eng::Vec3 seen = camera->worldToScreenPoint(unscaled, screen);
            corners[i] = eng::Vec2(seen.x, seen.y);
        }
        wanted = fittingScale(eng::Vec2(foot.x, foot.y), corners, rects_);
    }
    // With regrowRate 0.1, a scale of 0.5 that wants 1 becomes 0.55 this frame.
    float next = wanted < scale_ ? wanted : scale_ + (wanted - scale_) * regrowRate;
    // Snapping ends the easing, so the equality test below can stop further writes.
    if (std::abs(next - wanted) < 1e-3f)
        next = wanted;
    if (next == scale_)
        return;
    scale_ = next;
    // The floor matches the divisor used above, so full size can be recovered even when scale_ is
    // 0.
    pivot->setLocalScale(eng::Vec3(std::max(scale_, 1e-3f)));
}

}  // namespace game
