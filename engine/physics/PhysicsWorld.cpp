#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string>

#include <btBulletCollisionCommon.h>

#include "engine/physics/BulletMemory.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ConvexCollisionConfiguration.h"
#include "engine/physics/Shape.h"
#include "engine/physics/ShapeCache.h"
#include "engine/platform/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/PointerSlots.h"
#include "engine/scene/Scene.h"

namespace eng {

namespace {

btVector3 toBt(const Vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
btQuaternion toBt(const Quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
Vec3 fromBt(const btVector3& v) {
    return Vec3(v.x(), v.y(), v.z());
}

Collider* colliderOf(const btCollisionObject* object) {
    return static_cast<Collider*>(object->getUserPointer());
}

const Shape& shapeOf(const btCollisionObject& object) {
    return *static_cast<const Shape*>(object.getCollisionShape()->getUserPointer());
}

// Inactive nodes keep their shapes in the broadphase (activation moves nothing); queries skip them here.
bool isFindable(const btBroadphaseProxy* proxy) {
    const Collider* collider = colliderOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return collider && collider->isActiveAndEnabled();
}

// Queries look at every group in `mask`; colliders accept every query.
template <class Callback>
void filterBy(Callback& callback, LayerMask mask) {
    callback.m_collisionFilterGroup = static_cast<int>(kAllLayers);
    callback.m_collisionFilterMask = static_cast<int>(mask);
}

// Walks the broadphase leaves along the ray and keeps the closest exact hit among the findable colliders.
struct ClosestRay : btBroadphaseRayCallback {
    ClosestRay(const btVector3& origin, const btVector3& direction, float maxDistance, LayerMask mask)
        : origin(origin), direction(direction), maxDistance(maxDistance), mask(mask) {
        for (int axis = 0; axis < 3; ++axis) {
            m_rayDirectionInverse[axis] = direction[axis] == 0.0f ? BT_LARGE_FLOAT : 1.0f / direction[axis];
            m_signs[axis] = m_rayDirectionInverse[axis] < 0.0f;
        }
        m_lambda_max = maxDistance;
    }

    bool process(const btBroadphaseProxy* proxy) override {
        if (!(proxy->m_collisionFilterGroup & static_cast<int>(mask)) || !isFindable(proxy))
            return true;
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const btTransform& pose = object->getWorldTransform();
        const btMatrix3x3& turn = pose.getBasis();
        btVector3 localOrigin = turn.transpose() * (origin - pose.getOrigin());
        btVector3 localDirection = turn.transpose() * direction;
        const Shape& shape = shapeOf(*object);
        auto hit = shape.castRay(localOrigin, localDirection, closest ? closest->distance : maxDistance);
        if (hit && (!closest || hit->distance < closest->distance)) {
            closest = RaycastHit{fromBt(origin + direction * hit->distance), fromBt(turn * hit->normal),
                                 hit->distance, colliderOf(object)};
        }
        return true;
    }

    btVector3 origin;
    btVector3 direction;
    float maxDistance;
    LayerMask mask;
    std::optional<RaycastHit> closest;
};

// A query shape that is a sphere swept along a segment (a capsule; a sphere when both ends meet).
struct SweptSphere {
    btVector3 from;
    btVector3 to;
    float radius;

    float distanceTo(const btVector3& point) const {
        btVector3 axis = to - from;
        float length2 = axis.length2();
        float along = length2 > 0.0f ? std::clamp((point - from).dot(axis) / length2, 0.0f, 1.0f) : 0.0f;
        return (point - (from + axis * along)).length();
    }

    // False only when `object` plainly cannot touch: its bounding sphere misses this one, or one of its
    // faces has this wholly outside. A thousandth to spare keeps rounding from ruling out a pair the
    // exact test would find.
    bool mayTouch(const btCollisionObject& object) const {
        const Shape& shape = shapeOf(object);
        const btTransform& pose = object.getWorldTransform();
        float reach = shape.boundRadius() + radius;
        if (distanceTo(pose * shape.boundCenter()) > reach * 1.001f + 1e-4f)
            return false;
        btTransform toShape = pose.inverse();
        return !shape.isApartFrom(toShape * from, toShape * to, radius);
    }
};

// Collects the colliders that touch the query shape. Bullet also reports near misses (positive
// distances within its contact threshold); those are not overlaps. Pairs whose bounds are apart skip
// Bullet's exact test, the dearest part of a query.
struct Overlaps : btCollisionWorld::ContactResultCallback {
    Overlaps(const btCollisionObject& query, const SweptSphere& bounds) : query(query), bounds(bounds) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ContactResultCallback::needsCollision(proxy) && isFindable(proxy) &&
               bounds.mayTouch(*static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* first, int, int,
                             const btCollisionObjectWrapper* second, int, int) override {
        if (point.getDistance() > 0.0f)
            return 0.0f;
        const btCollisionObject* other = first->getCollisionObject() == &query ? second->getCollisionObject()
                                                                               : first->getCollisionObject();
        Collider* collider = colliderOf(other);
        if (collider && std::find(found.begin(), found.end(), collider) == found.end())
            found.push_back(collider);
        return 0.0f;
    }

    const btCollisionObject& query;
    SweptSphere bounds;
    std::vector<Collider*> found;
};

// Keeps the deepest contact between `a` and `b`, as the direction that moves `a` out of `b`.
struct DeepestContact : btCollisionWorld::ContactResultCallback {
    explicit DeepestContact(const btCollisionObject& a) : a(a) {}

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* first, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        float distance = point.getDistance();
        if (distance >= deepest)
            return 0.0f;
        deepest = distance;
        // The normal points from the second object of the pair towards the first; Bullet may hand the
        // pair over in either order.
        btVector3 normal = point.m_normalWorldOnB;
        direction = first->getCollisionObject() == &a ? normal : -normal;
        return 0.0f;
    }

    const btCollisionObject& a;
    float deepest = 0.0f;
    btVector3 direction{0.0f, 0.0f, 0.0f};
};

struct Body {
    Collider* collider = nullptr;
    int layer = 0;
    std::unique_ptr<btCollisionObject> object;
    std::shared_ptr<Shape> shape;
    uint64_t version = 0;
    Vec3 scale{1.0f};
};

// Where a collider's shape sits when its node has the world pose (position, rotation) and `scale`.
btTransform shapePose(const Collider& collider, const Vec3& position, const Quat& rotation,
                      const Vec3& scale) {
    return btTransform(toBt(rotation), toBt(position + rotation * (collider.center * scale)));
}

btTransform shapePoseOnNode(const Collider& collider) {
    const Node& node = collider.node();
    return btTransform(toBt(node.rotation()), toBt(node.transformPoint(collider.center)));
}

// Bullet's default pools (4,096 contact manifolds and as many pair algorithms, made and cleared with every
// world) are sized for a dynamics world full of touching pairs; a query holds one algorithm at a time, and
// the dispatcher falls back to the heap when a pool runs dry.
constexpr int kQueryPoolSize = 32;

}  // namespace

// Member order matters: the collision world is torn down first, while its objects and broadphase live.
struct PhysicsWorld::Impl {
    ConvexCollisionConfiguration configuration{kQueryPoolSize, kQueryPoolSize};
    btCollisionDispatcher dispatcher{&configuration};
    // Queries only, no dynamics: nothing needs the overlapping pairs.
    btNullPairCache pairs;
    btDbvtBroadphase broadphase{&pairs};
    ShapeCache& shapes = ShapeCache::shared();
    std::vector<Body> bodies;
    PointerSlots<Collider> slots;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
    uint64_t syncedEpoch = ~uint64_t{0};
    std::array<uint64_t, kLayerCount> layerChanges{};

    const Body* find(const Collider& collider) const {
        const size_t* slot = slots.find(&collider);
        return slot ? &bodies[*slot] : nullptr;
    }

    void update(Body& body) {
        const Node& node = body.collider->node();
        Vec3 scale = node.lossyScale();
        if (scale != body.scale) {
            auto shape = shapes.acquire(*body.collider, scale);
            if (shape) {
                body.shape = std::move(shape);
                body.object->setCollisionShape(&body.shape->bullet());
            }
            body.scale = scale;
        }
        body.object->setWorldTransform(shapePoseOnNode(*body.collider));
        world.updateSingleAabb(body.object.get());
        body.version = node.transformVersion();
        ++layerChanges[body.layer];
    }
};

PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(scene), impl_(std::make_unique<Impl>()) {
    if (!bulletMemoryInstalled())
        Log::error("the collision library's memory is not the scene's");
    // The broadphase would look for new pairs on every insertion and move, only to drop them; a
    // deferred search is one that never runs, as nothing asks for pairs.
    impl_->broadphase.m_deferedcollide = true;
}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::add(Collider& collider) {
    if (contains(collider))
        return;
    if (eng::layerIndex(collider.layer) < 0)
        Log::error("collider on \"" + collider.node().path() + "\": unknown layer \"" + collider.layer +
                   "\", using Default");
    Body body;
    body.collider = &collider;
    body.scale = collider.node().lossyScale();
    body.shape = impl_->shapes.acquire(collider, body.scale);
    if (!body.shape)
        return;
    body.object = std::make_unique<btCollisionObject>();
    body.object->setCollisionShape(&body.shape->bullet());
    body.object->setUserPointer(&collider);
    body.object->setWorldTransform(shapePoseOnNode(collider));
    body.version = collider.node().transformVersion();
    body.layer = collider.layerIndex();
    impl_->world.addCollisionObject(body.object.get(), 1 << body.layer, static_cast<int>(kAllLayers));
    ++impl_->layerChanges[body.layer];
    impl_->slots.set(&collider, impl_->bodies.size());
    impl_->bodies.push_back(std::move(body));
    collider.node().watchMoves();
}

void PhysicsWorld::remove(Collider& collider) {
    const size_t* slot = impl_->slots.find(&collider);
    if (!slot)
        return;
    size_t index = *slot;
    impl_->slots.erase(&collider);
    if (collider.hasNode())
        collider.node().unwatchMoves();
    Body& body = impl_->bodies[index];
    impl_->world.removeCollisionObject(body.object.get());
    ++impl_->layerChanges[body.layer];
    if (index + 1 != impl_->bodies.size()) {
        body = std::move(impl_->bodies.back());
        impl_->slots.set(body.collider, index);
    }
    impl_->bodies.pop_back();
}

void PhysicsWorld::refresh(Collider& collider) {
    remove(collider);
    add(collider);
}

bool PhysicsWorld::contains(const Collider& collider) const {
    return impl_->slots.contains(&collider);
}

size_t PhysicsWorld::colliderCount() const {
    return impl_->bodies.size();
}

size_t PhysicsWorld::shapeCount() const {
    std::vector<const Shape*> used;
    used.reserve(impl_->bodies.size());
    for (const Body& body : impl_->bodies)
        used.push_back(body.shape.get());
    std::sort(used.begin(), used.end(), std::less<const Shape*>());
    return static_cast<size_t>(std::unique(used.begin(), used.end()) - used.begin());
}

void PhysicsWorld::sync() {
    uint64_t epoch = scene_.transformEpoch();
    if (epoch == impl_->syncedEpoch)
        return;
    // Only the nodes that moved since the last sync, not every body: one blast moves a handful of
    // blocks on a planet of thousands.
    for (const auto& node : scene_.takeWatchedMoves()) {
        for (const auto& component : node->components()) {
            auto* collider = dynamic_cast<Collider*>(component.get());
            const size_t* slot = collider ? impl_->slots.find(collider) : nullptr;
            if (!slot)
                continue;
            Body& body = impl_->bodies[*slot];
            if (node->transformVersion() != body.version)
                impl_->update(body);
        }
    }
    impl_->syncedEpoch = epoch;
}

uint64_t PhysicsWorld::changeCount(LayerMask mask) {
    sync();
    // Every count only grows, so the sum changes whenever one of them does.
    uint64_t count = scene_.activityEpoch();
    for (int layer = 0; layer < kLayerCount; ++layer)
        if (mask & (LayerMask{1} << layer))
            count += impl_->layerChanges[layer];
    return count;
}

std::optional<RaycastHit> PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                LayerMask mask) {
    float length = glm::length(direction);
    if (!(length > 0.0f) || !(maxDistance > 0.0f))
        return std::nullopt;
    sync();
    Vec3 unit = direction / length;
    ClosestRay callback(toBt(origin), toBt(unit), maxDistance, mask);
    impl_->broadphase.rayTest(toBt(origin), toBt(origin + unit * maxDistance), callback);
    if (callback.closest)
        callback.closest->normal = glm::normalize(callback.closest->normal);
    return callback.closest;
}

std::vector<Collider*> PhysicsWorld::overlapSphere(const Vec3& center, float radius, LayerMask mask) {
    sync();
    btSphereShape shape(std::abs(radius));
    btCollisionObject query;
    query.setCollisionShape(&shape);
    query.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));
    Overlaps callback(query, SweptSphere{toBt(center), toBt(center), std::abs(radius)});
    filterBy(callback, mask);
    impl_->world.contactTest(&query, callback);
    return std::move(callback.found);
}

std::vector<Collider*> PhysicsWorld::overlapCapsule(const Vec3& point0, const Vec3& point1, float radius,
                                                    LayerMask mask) {
    Vec3 axis = point1 - point0;
    float length = glm::length(axis);
    if (!(length > 0.0f))
        return overlapSphere(point0, radius, mask);
    sync();
    btCapsuleShape shape(std::abs(radius), length);
    btCollisionObject query;
    query.setCollisionShape(&shape);
    Quat turn = fromToRotation(kUp, axis / length);
    query.setWorldTransform(btTransform(toBt(turn), toBt((point0 + point1) * 0.5f)));
    Overlaps callback(query, SweptSphere{toBt(point0), toBt(point1), std::abs(radius)});
    filterBy(callback, mask);
    impl_->world.contactTest(&query, callback);
    return std::move(callback.found);
}

std::optional<Penetration> PhysicsWorld::computePenetration(const Collider& a, const Vec3& posA,
                                                            const Quat& rotA, const Collider& b,
                                                            const Vec3& posB, const Quat& rotB) {
    sync();
    // Unregistered colliders (say, on a node that was never active) still have a shape to test.
    struct Held {
        std::shared_ptr<Shape> shape;
        Vec3 scale{1.0f};
    };
    auto hold = [this](const Collider& collider) {
        Held held;
        if (const Body* body = impl_->find(collider)) {
            held.shape = body->shape;
            held.scale = body->scale;
        } else if (collider.hasNode()) {
            held.scale = collider.node().lossyScale();
            held.shape = impl_->shapes.acquire(collider, held.scale);
        }
        return held;
    };
    Held heldA = hold(a);
    Held heldB = hold(b);
    std::optional<Penetration> result;
    if (heldA.shape && heldB.shape) {
        btCollisionObject objectA;
        objectA.setCollisionShape(&heldA.shape->bullet());
        objectA.setWorldTransform(shapePose(a, posA, rotA, heldA.scale));
        btCollisionObject objectB;
        objectB.setCollisionShape(&heldB.shape->bullet());
        objectB.setWorldTransform(shapePose(b, posB, rotB, heldB.scale));
        DeepestContact callback(objectA);
        impl_->world.contactPairTest(&objectA, &objectB, callback);
        if (callback.deepest < 0.0f && callback.direction.length2() > 0.0f)
            result = Penetration{glm::normalize(fromBt(callback.direction)), -callback.deepest};
    }
    return result;
}

}  // namespace eng
