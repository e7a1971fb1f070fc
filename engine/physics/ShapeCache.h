#pragma once
// Bullet shapes made from colliders' fields and their nodes' scales. Colliders with the same shape at the
// same scale share one (a planet's blocks are thousands of copies of a few hulls). Internal to physics.
//
// One cache serves every collision world, and a shape nobody uses stays for a while: the next level's
// planet is made of the same hulls, and building a hull costs more than the rest of its block's build.

#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "engine/math/Math.h"
#include "engine/physics/Collider.h"

namespace eng {

class Shape;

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

    static ShapeCache& shared();

    // The shape for `collider` at `scale`, shared with every other user of it; nullptr (with an error
    // line) when the collider's fields describe no shape. Users let go by dropping their hold; a shape
    // nobody holds is kept for a later user until the unused ones grow too many.
    std::shared_ptr<Shape> acquire(const Collider& collider, const Vec3& scale);

  private:
    static constexpr size_t kMostKept = 512;

    void dropUnused();

    static bool makeKey(const Collider& collider, const Vec3& scale, Key& key);
    static std::shared_ptr<Shape> build(const Key& key);

    std::map<Key, std::shared_ptr<Shape>> shapes_;
    // Reused for every look-up, so that finding a shared shape allocates nothing.
    Key lookup_;
};

}  // namespace eng
