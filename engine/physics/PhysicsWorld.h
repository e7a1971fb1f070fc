#pragma once
// The collision queries of one scene: closest-hit ray casts, sphere and capsule overlaps and the
// penetration between two colliders. Colliders register themselves; every query first brings the
// colliders of moved nodes up to date, so callers never sync by hand.
//
// Queries are exact: collision margins are zero, so a shape 0.001 units away from a query sphere is not
// found and one 0.001 units inside is. A ray that starts inside a shape does not hit that shape.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"
#include "engine/physics/Layers.h"
#include "engine/scene/SceneService.h"

namespace eng {

class Scene;
class Collider;

struct RaycastHit {
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    float distance = 0.0f;
    Collider* collider = nullptr;
};

struct Penetration {
    // Unit direction that moves the first collider out of the second.
    Vec3 direction{0.0f};
    // How far it must move along `direction`.
    float distance = 0.0f;
};

class PhysicsWorld : public SceneService {
  public:
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    static LayerMask layerMask(std::initializer_list<std::string_view> names) {
        return eng::layerMask(names);
    }

    // The closest collider on the ray from `origin` along `direction` (normalised here), within
    // `maxDistance`.
    std::optional<RaycastHit> raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                      LayerMask mask = kAllLayers);
    // Every collider that touches or overlaps the sphere.
    std::vector<Collider*> overlapSphere(const Vec3& center, float radius, LayerMask mask = kAllLayers);
    // Every collider that touches or overlaps the capsule whose end spheres of `radius` are centred at
    // `point0` and `point1`.
    std::vector<Collider*> overlapCapsule(const Vec3& point0, const Vec3& point1, float radius,
                                          LayerMask mask = kAllLayers);
    // How `a`, its node posed at (posA, rotA), must move to leave `b`, its node posed at (posB, rotB);
    // nothing when they do not overlap (touching is not overlapping). Each keeps its center offset and
    // its node's scale.
    std::optional<Penetration> computePenetration(const Collider& a, const Vec3& posA, const Quat& rotA,
                                                  const Collider& b, const Vec3& posB, const Quat& rotB);

    // For colliders (created/removed/fieldsChanged).
    void add(Collider& collider);
    void remove(Collider& collider);
    void refresh(Collider& collider);
    bool contains(const Collider& collider) const;
    size_t colliderCount() const;
    // Distinct shapes in use; colliders with equal shapes and scales share one.
    size_t shapeCount() const;

    // Brings the colliders of moved nodes up to date; every query does this first.
    void sync();

    // Counts the changes that can alter the answer of a query on the layers of `mask`: a collider on one
    // of them added, removed, refreshed or moved, and anything in the scene switched on or off. While it
    // stays the same, the same query gets the same answer, so a caller may keep the last one.
    uint64_t changeCount(LayerMask mask);

  private:
    struct Impl;
    Scene& scene_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
