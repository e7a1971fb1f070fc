#pragma once
// A physics shape on a node, found by the ray casts and overlap queries of its scene's PhysicsWorld.
//
// Scene file fields:
//   "shape":  "box" | "sphere" | "capsule" | "convex"              (default "box")
//   "center": [x, y, z]   offset of the shape from the node, in the node's local space
//   "size":   [x, y, z]   box: edge lengths, half extents are size / 2      (default [1, 1, 1])
//   "radius": r           sphere and capsule                                  (default 0.5)
//   "height": h           capsule: length from end to end along the node's y axis, caps included
//                         (default 2; shorter than 2 r makes a sphere)
//   "points": [[x, y, z], ...]  convex: the hull's points in the node's local space
//   "layer":  "Default" | "Target" | "Player" | "Button"            (default "Default")
//
// The shape takes its node's world pose and lossy scale: a box and a convex hull scale per axis, a sphere
// by the largest axis, a capsule's radius by the larger of x and z and its height by y.
// Colliders of nodes that are not active in the hierarchy, or that are disabled, are never found.

#include <memory>
#include <string>
#include <vector>

#include "engine/physics/Layers.h"
#include "engine/scene/Component.h"

namespace eng {

enum class ColliderShape { Box, Sphere, Capsule, Convex };

class Collider : public ComponentOf<Collider> {
  public:
    static constexpr const char* kTypeName = "Collider";

    std::string shape = "box";
    Vec3 center{0.0f};
    Vec3 size{1.0f};
    float radius = 0.5f;
    float height = 2.0f;
    std::vector<Vec3> points;
    std::string layer = "Default";

    // Ready-made colliders for code that builds nodes: node.attach(Collider::box({1, 1, 1}, "Target")).
    static std::shared_ptr<Collider> box(const Vec3& size, std::string layer = "Default",
                                         const Vec3& center = Vec3(0.0f));
    static std::shared_ptr<Collider> sphere(float radius, std::string layer = "Default",
                                            const Vec3& center = Vec3(0.0f));
    static std::shared_ptr<Collider> capsule(float radius, float height, std::string layer = "Default",
                                             const Vec3& center = Vec3(0.0f));
    static std::shared_ptr<Collider> convex(std::vector<Vec3> points, std::string layer = "Default",
                                            const Vec3& center = Vec3(0.0f));

    void describe(Fields& f) override;
    void created() override;
    void removed() override;

    // The shape kind named by `shape`; false when the name is unknown.
    bool shapeKind(ColliderShape& kind) const;
    // Throws the content error of a shape the world cannot build: an unknown shape or layer, a convex
    // shape without points.
    void requireBuildableShape() const;
    // The index of `layer`; Default (0) when the name is unknown.
    int layerIndex() const;
    // Code that changes a field after the collider was created calls this; the world reads them all again.
    void fieldsChanged();
};

}  // namespace eng
