#pragma once
// One collision shape in its own frame, with its dimensions (scale included) baked in: the Bullet shape
// that broadphase, overlaps and penetration use, and an exact ray test of our own (Bullet's convex ray
// cast stops a few thousandths short on curved shapes). Internal to physics.

#include <memory>
#include <optional>
#include <vector>

#include <btBulletCollisionCommon.h>

#include "engine/physics/Collider.h"

namespace eng {

class Shape {
  public:
    struct RayHit {
        float distance;
        btVector3 normal;
    };

    static std::unique_ptr<Shape> box(const btVector3& halfExtents);
    static std::unique_ptr<Shape> sphere(float radius);
    // A capsule along y: `halfLength` from the centre to each cap's centre.
    static std::unique_ptr<Shape> capsule(float radius, float halfLength);
    static std::unique_ptr<Shape> convex(const std::vector<btVector3>& points);

    btConvexShape& bullet() const { return *bullet_; }

    // A sphere in the shape's frame that holds the whole shape, to rule out far pairs cheaply.
    const btVector3& boundCenter() const { return boundCenter_; }
    float boundRadius() const { return boundRadius_; }
    // True when one face of a box or hull has the whole capsule from `from` to `to` (in the shape's frame)
    // of `radius` clearly outside it, so the two cannot touch. False when that cannot be told this way.
    bool isApartFrom(const btVector3& from, const btVector3& to, float radius) const;

    // Where the ray from `origin` along the unit `direction` (both in the shape's frame) first enters the
    // shape, within `maxDistance`. A ray that starts inside the shape does not hit it.
    std::optional<RayHit> castRay(const btVector3& origin, const btVector3& direction,
                                  float maxDistance) const;

  private:
    Shape(ColliderShape kind, std::unique_ptr<btConvexShape> bullet);

    std::optional<RayHit> castRayAtPlanes(const btVector3& origin, const btVector3& direction,
                                          float maxDistance) const;
    std::optional<RayHit> castRayAtCapsule(const btVector3& origin, const btVector3& direction,
                                           float maxDistance) const;

    ColliderShape kind_;
    std::unique_ptr<btConvexShape> bullet_;
    float radius_ = 0.0f;
    float halfLength_ = 0.0f;
    // Box and convex: the faces' planes, outward normal n and offset d with n·x + d = 0 on the face.
    std::vector<btVector4> planes_;
    btVector3 boundCenter_{0.0f, 0.0f, 0.0f};
    float boundRadius_ = 0.0f;
};

}  // namespace eng
