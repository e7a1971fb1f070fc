/*
 * Turns a collider's fields and a scale into a key of plain numbers and hands out the shape stored
 * under that key, building it on the first request. The key holds the final scaled dimensions, so
 * build() needs nothing else, and colliders that reach the same dimensions by different sizes and
 * scales meet in one entry. acquire() changes the map and lookup_ without a lock, so calls must
 * not overlap.
 */
#include "engine/physics/ShapeCache.h"

#include <algorithm>
#include <string>

#include "engine/physics/Shape.h"
#include "engine/platform/Log.h"
#include "engine/scene/Node.h"

namespace eng {

namespace {

std::string describeOwner(const Collider& collider) {
    return collider.hasNode() ? "collider on \"" + collider.node().path() + "\"" : "collider";
}

}  // namespace

ShapeCache& ShapeCache::shared() {
    // Never destroyed: worlds held by other statics may give their shapes back at exit.
    static ShapeCache* cache = new ShapeCache;
    return *cache;
}

std::shared_ptr<Shape> ShapeCache::acquire(const Collider& collider, const Vec3& scale) {
    if (!makeKey(collider, scale, lookup_))
        return nullptr;
    auto found = shapes_.find(lookup_);
    if (found == shapes_.end()) {
        if (shapes_.size() >= kMostKept)
            dropUnused();
        // The map takes a copy of lookup_, which keeps its own buffer for the next look-up.
        found = shapes_.emplace(lookup_, build(lookup_)).first;
    }
    return found->second;
}

void ShapeCache::dropUnused() {
    // A use count of 1 is the map's own hold. Shapes still in use stay, so the map can grow past
    // kMostKept.
    std::erase_if(shapes_, [](const auto& entry) { return entry.second.use_count() == 1; });
}

bool ShapeCache::makeKey(const Collider& collider, const Vec3& scale, Key& key) {
    ColliderShape kind;
    if (!collider.shapeKind(kind)) {
        Log::error(describeOwner(collider) + ": unknown shape \"" + collider.shape + "\"");
        return false;
    }
    Vec3 size = glm::abs(scale);
    key.kind = kind;
    key.values.clear();
    switch (kind) {
        case ColliderShape::Box: {
            // Bullet's boxes are given by half extents: size 2 at scale -3 gives 2 * 3 * 0.5 = 3.
            Vec3 halfExtents = glm::abs(collider.size) * size * 0.5f;
            key.values = {halfExtents.x, halfExtents.y, halfExtents.z};
            break;
        }
        case ColliderShape::Sphere:
            // A sphere cannot stretch, so the largest axis wins: radius 0.5 at scale (1, 2, 3)
            // gives 1.5.
            key.values = {std::abs(collider.radius) * std::max({size.x, size.y, size.z})};
            break;
        case ColliderShape::Capsule: {
            float radius = std::abs(collider.radius) * std::max(size.x, size.z);
            // Radius 0.5 and height 2 at scale 1 give {0.5, 0.5}: the radius, then half the
            // straight part between the caps.
            float length = std::abs(collider.height) * size.y;
            // The caps are part of the height; a capsule shorter than its two caps is a sphere.
            key.values = {radius, std::max(0.0f, length * 0.5f - radius)};
            break;
        }
        case ColliderShape::Convex:
            if (collider.points.empty()) {
                Log::error(describeOwner(collider) + ": a convex shape needs points");
                return false;
            }
            key.values.reserve(collider.points.size() * 3);
            for (const Vec3& point : collider.points) {
                // The signed scale is used here, unlike above: a negative axis must mirror the
                // points.
                Vec3 scaled = point * scale;
                key.values.insert(key.values.end(), {scaled.x, scaled.y, scaled.z});
            }
            break;
    }
    return true;
}

std::shared_ptr<Shape> ShapeCache::build(const Key& key) {
    const std::vector<float>& v = key.values;
    switch (key.kind) {
        case ColliderShape::Box:
            return Shape::box(btVector3(v[0], v[1], v[2]));
        case ColliderShape::Sphere:
            return Shape::sphere(v[0]);
        case ColliderShape::Capsule:
            return Shape::capsule(v[0], v[1]);
        case ColliderShape::Convex: {
            std::vector<btVector3> points;
            for (size_t i = 0; i + 2 < v.size(); i += 3)
                points.emplace_back(v[i], v[i + 1], v[i + 2]);
            return Shape::convex(points);
        }
    }
    return nullptr;
}

}  // namespace eng
