#pragma once
// Bullet shapes made from colliders' fields and their nodes' scales. Colliders with the same shape at the
// same scale share one (a planet's blocks are thousands of copies of a few hulls). Internal to physics.

#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Shape.h"

namespace eng {

class ShapeCache {
  public:
    // What makes two shapes the same: the kind and the scaled dimensions (or scaled points).
    struct Key {
        ColliderShape kind = ColliderShape::Box;
        std::vector<float> values;
        // Spelled out: a defaulted <=> needs one on std::vector, which not every standard library has.
        bool operator<(const Key& other) const {
            return std::tie(kind, values) < std::tie(other.kind, other.values);
        }
        bool operator==(const Key& other) const { return kind == other.kind && values == other.values; }
    };

    using Shapes = std::map<Key, std::shared_ptr<Shape>>;
    // A user's place in the cache, valid while the user holds the shape.
    using Entry = Shapes::iterator;

    // The shape for `collider` at `scale`, and its entry; nullptr (with an error line) when the
    // collider's fields describe no shape.
    std::shared_ptr<Shape> acquire(const Collider& collider, const Vec3& scale, Entry& entry);
    // Gives up one user's hold on `shape`; a shape nobody uses any more is dropped.
    void release(std::shared_ptr<Shape>& shape, Entry entry);
    size_t size() const { return shapes_.size(); }

  private:
    static bool makeKey(const Collider& collider, const Vec3& scale, Key& key);
    static std::shared_ptr<Shape> build(const Key& key);

    Shapes shapes_;
    // Reused for every look-up, so that finding a shared shape allocates nothing.
    Key lookup_;
};

}  // namespace eng
