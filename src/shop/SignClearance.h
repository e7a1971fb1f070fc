#pragma once
// Keeps the stand's sign out from under the overlay's controls. However the planet has turned under the
// camera, the open sign may come to lie where the coin count or a button is drawn; the sign then shrinks
// towards its foot (the pivot it stands on) just as far as it must to clear them, at once, and grows back
// gently once there is room. It scales the pivot, so the stand's own opening and closing of the sign
// (which animate the sign itself) go on underneath.

#include <array>
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Refs.h"

namespace eng {
class Element;
}

namespace game {

class SignClearance : public eng::ComponentOf<SignClearance> {
  public:
    static constexpr const char* kTypeName = "SignClearance";

    // The node the sign stands on, which is scaled, and the sign, whose face is `signSize` (its local x
    // and y, world units before any scale) around its own origin.
    eng::NodeRef pivot;
    eng::NodeRef sign;
    eng::Vec2 signSize{1.32f, 1.68f};
    // The node with the overlay's UI document, and the names of the elements the sign keeps clear of.
    eng::NodeRef overlay;
    std::vector<std::string> keepClearOf;
    // Room left between the sign and an element, in screen pixels per 360-unit screen width.
    float marginUnits = 4.0f;
    // The share of the way back to full size the sign grows each frame once there is room.
    float regrowRate = 0.15f;

    SignClearance() = default;
    // Copies what a designer set; the copy finds its own overlay elements and starts at full size.
    SignClearance(const SignClearance& other)
        : eng::ComponentOf<SignClearance>(other),
          pivot(other.pivot),
          sign(other.sign),
          signSize(other.signSize),
          overlay(other.overlay),
          keepClearOf(other.keepClearOf),
          marginUnits(other.marginUnits),
          regrowRate(other.regrowRate) {}

    void describe(eng::Fields& f) override;
    void update() override;

    float clearanceScale() const { return scale_; }

  private:
    struct Rect {
        eng::Vec2 min;
        eng::Vec2 max;
    };
    // Fills rects_ (kept from frame to frame: no allocation in a frame).
    void controlsOnScreen(eng::Vec2 screen);
    // The largest scale (0 to 1) of the sign about `foot` whose box clears every rect.
    static float fittingScale(eng::Vec2 foot, const std::array<eng::Vec2, 4>& corners,
                              const std::vector<Rect>& rects);

    float scale_ = 1.0f;
    bool controlsFound_ = false;
    std::vector<const eng::Element*> controls_;
    std::vector<Rect> rects_;
};

}  // namespace game
