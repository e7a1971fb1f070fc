#pragma once
// A perspective camera looking along its node's forward (+z) axis. The first active camera is the one
// the renderer draws with. Screen points are pixels with the origin at the bottom-left corner; the
// screen size is the engine's unless given. The ray and projection helpers need no GL, so taps work
// headless too.
//
// `fieldOfView` is vertical. A scene framed for one screen shape sets `minAspect` to that shape's width
// over height: on a narrower (taller) screen the vertical view then widens until the frame's sides are
// in view again, instead of cropping them; on a wider screen the vertical view stays and more shows at
// the sides.

#include "engine/math/Math.h"
#include "engine/scene/Component.h"

namespace eng {

struct Ray {
    Vec3 origin{0.0f};
    Vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
};

class Camera : public ComponentOf<Camera> {
  public:
    static constexpr const char* kTypeName = "Camera";

    float fieldOfView = 60.0f;  // vertical, degrees
    float minAspect = 0.0f;     // width / height; 0 keeps the vertical field of view on every screen
    float nearClip = 0.1f;
    float farClip = 500.0f;
    Vec4 clearColor{0.2f, 0.3f, 0.5f, 1.0f};
    // A vertical gradient behind the scene instead of the clear colour.
    bool gradient = false;
    Vec4 gradientTop{0.09f, 0.2f, 0.5f, 1.0f};
    Vec4 gradientBottom{0.35f, 0.75f, 0.78f, 1.0f};

    void describe(Fields& f) override;
    void created() override;
    void removed() override;

    // The scene's first active camera, or nullptr.
    static Camera* main(Scene& scene);

    // Ray from the camera through a screen point (it starts on the near plane).
    Ray screenPointToRay(Vec2 pixels) const;
    Ray screenPointToRay(Vec2 pixels, Vec2 screenSize) const;
    // (x, y) in screen pixels, z the distance in front of the camera along its forward axis.
    Vec3 worldToScreenPoint(const Vec3& world) const;
    Vec3 worldToScreenPoint(const Vec3& world, Vec2 screenSize) const;

    // World to the camera's left-handed view space (x right, y up, z forward).
    glm::mat4 worldToView() const;
    // Left-handed view space straight to GL clip space (flips z for GL's right-handed convention).
    glm::mat4 viewToClip(float aspect) const;
    // Tangent of half the vertical field of view actually used on a screen of this width / height.
    float tanHalfVerticalView(float aspect) const;

  private:
    Vec2 engineScreenSize() const;
};

}  // namespace eng
