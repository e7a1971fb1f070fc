#include "engine/physics/Shape.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <BulletCollision/CollisionShapes/btConvexPolyhedron.h>

namespace eng {

namespace {

// The first time the ray enters the sphere, if the ray starts outside it.
std::optional<float> enterSphere(const btVector3& origin, const btVector3& direction, const btVector3& center,
                                 float radius) {
    btVector3 offset = origin - center;
    float b = offset.dot(direction);
    float c = offset.length2() - radius * radius;
    if (c < 0.0f || (c == 0.0f && b >= 0.0f))
        return std::nullopt;
    float discriminant = b * b - c;
    if (discriminant < 0.0f)
        return std::nullopt;
    float t = -b - std::sqrt(discriminant);
    if (t < 0.0f)
        return std::nullopt;
    return t;
}

float distanceToSegment(const btVector3& point, float halfLength) {
    float y = std::clamp(point.y(), -halfLength, halfLength);
    return (point - btVector3(0.0f, y, 0.0f)).length();
}

}  // namespace

Shape::Shape(ColliderShape kind, std::unique_ptr<btConvexShape> bullet)
    : kind_(kind), bullet_(std::move(bullet)) {
    // Ray casts find their way back from Bullet's shape to this one.
    bullet_->setUserPointer(this);
}

std::unique_ptr<Shape> Shape::box(const btVector3& halfExtents) {
    auto bullet = std::make_unique<btBoxShape>(halfExtents);
    // The default margin rounds the corners; queries must see the box as it is.
    bullet->setMargin(0.0f);
    std::unique_ptr<Shape> shape(new Shape(ColliderShape::Box, std::move(bullet)));
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {-1.0f, 1.0f}) {
            btVector4 plane(0.0f, 0.0f, 0.0f, -halfExtents[axis]);
            plane[axis] = sign;
            shape->planes_.push_back(plane);
        }
    }
    shape->boundRadius_ = halfExtents.length();
    return shape;
}

std::unique_ptr<Shape> Shape::sphere(float radius) {
    std::unique_ptr<Shape> shape(new Shape(ColliderShape::Sphere, std::make_unique<btSphereShape>(radius)));
    shape->radius_ = radius;
    shape->boundRadius_ = radius;
    return shape;
}

std::unique_ptr<Shape> Shape::capsule(float radius, float halfLength) {
    auto bullet = std::make_unique<btCapsuleShape>(radius, 2.0f * halfLength);
    std::unique_ptr<Shape> shape(new Shape(ColliderShape::Capsule, std::move(bullet)));
    shape->radius_ = radius;
    shape->halfLength_ = halfLength;
    shape->boundRadius_ = radius + halfLength;
    return shape;
}

std::unique_ptr<Shape> Shape::convex(const std::vector<btVector3>& points) {
    auto hull = std::make_unique<btConvexHullShape>();
    btVector3 centroid(0.0f, 0.0f, 0.0f);
    for (const btVector3& point : points) {
        hull->addPoint(point, false);
        centroid += point;
    }
    centroid /= static_cast<float>(points.size());
    // The default margin inflates the hull outside its points.
    hull->setMargin(0.0f);
    hull->recalcLocalAabb();

    // The face planes come from a throwaway copy: a hull with polyhedral features would make Bullet
    // switch its hull-against-box contacts to another algorithm.
    btConvexHullShape faces(&points[0].x(), static_cast<int>(points.size()), sizeof(btVector3));
    faces.setMargin(0.0f);
    std::vector<btVector4> planes;
    if (faces.initializePolyhedralFeatures() && faces.getConvexPolyhedron()) {
        const auto& polyhedronFaces = faces.getConvexPolyhedron()->m_faces;
        for (int i = 0; i < polyhedronFaces.size(); ++i) {
            const btScalar* p = polyhedronFaces[i].m_plane;
            btVector4 plane(p[0], p[1], p[2], p[3]);
            if (btVector3(p[0], p[1], p[2]).dot(centroid) + p[3] > 0.0f)
                plane = btVector4(-p[0], -p[1], -p[2], -p[3]);
            planes.push_back(plane);
        }
    }
    std::unique_ptr<Shape> shape(new Shape(ColliderShape::Convex, std::move(hull)));
    shape->planes_ = std::move(planes);
    btVector3 low = points[0];
    btVector3 high = points[0];
    for (const btVector3& point : points) {
        low.setMin(point);
        high.setMax(point);
    }
    shape->boundCenter_ = (low + high) * 0.5f;
    for (const btVector3& point : points)
        shape->boundRadius_ = std::max(shape->boundRadius_, point.distance(shape->boundCenter_));
    return shape;
}

std::optional<Shape::RayHit> Shape::castRay(const btVector3& origin, const btVector3& direction,
                                            float maxDistance) const {
    switch (kind_) {
        case ColliderShape::Box:
        case ColliderShape::Convex:
            return castRayAtPlanes(origin, direction, maxDistance);
        case ColliderShape::Sphere: {
            auto t = enterSphere(origin, direction, btVector3(0.0f, 0.0f, 0.0f), radius_);
            if (!t || *t > maxDistance)
                return std::nullopt;
            return RayHit{*t, (origin + direction * *t) / radius_};
        }
        case ColliderShape::Capsule:
            return castRayAtCapsule(origin, direction, maxDistance);
    }
    return std::nullopt;
}

bool Shape::isApartFrom(const btVector3& from, const btVector3& to, float radius) const {
    for (const btVector4& plane : planes_) {
        btVector3 n(plane.x(), plane.y(), plane.z());
        float length = n.length();
        // A thousandth to spare, as rounding must never part what touches.
        float clearance = (radius * 1.001f + 1e-4f) * length;
        if (n.dot(from) + plane.w() > clearance && n.dot(to) + plane.w() > clearance)
            return true;
    }
    return false;
}

// Clips the ray against every face plane: it enters the hull at the last plane it crosses inwards, if that
// comes before the first plane it crosses outwards.
std::optional<Shape::RayHit> Shape::castRayAtPlanes(const btVector3& origin, const btVector3& direction,
                                                    float maxDistance) const {
    float enter = -std::numeric_limits<float>::infinity();
    float exit = maxDistance;
    btVector3 normal(0.0f, 0.0f, 0.0f);
    for (const btVector4& plane : planes_) {
        btVector3 n(plane.x(), plane.y(), plane.z());
        float height = n.dot(origin) + plane.w();
        float approach = n.dot(direction);
        if (approach == 0.0f) {
            if (height > 0.0f)
                return std::nullopt;
            continue;
        }
        float t = -height / approach;
        if (approach < 0.0f) {
            if (t > enter) {
                enter = t;
                normal = n;
            }
        } else {
            exit = std::min(exit, t);
        }
        if (enter > exit)
            return std::nullopt;
    }
    // Entering before the origin means the ray starts inside.
    if (enter < 0.0f)
        return std::nullopt;
    return RayHit{enter, normal};
}

// A capsule is a cylinder with a sphere at each end. From outside, the ray enters one of those first;
// entering the cylinder through a flat end would mean it had entered that end's sphere before.
std::optional<Shape::RayHit> Shape::castRayAtCapsule(const btVector3& origin, const btVector3& direction,
                                                     float maxDistance) const {
    if (distanceToSegment(origin, halfLength_) < radius_)
        return std::nullopt;
    std::optional<RayHit> best;
    auto consider = [&](float t, const btVector3& normal) {
        if (t >= 0.0f && t <= maxDistance && (!best || t < best->distance))
            best = RayHit{t, normal};
    };
    for (float end : {-halfLength_, halfLength_}) {
        btVector3 center(0.0f, end, 0.0f);
        if (auto t = enterSphere(origin, direction, center, radius_))
            consider(*t, (origin + direction * *t - center) / radius_);
    }
    // The side: x² + z² = r² with |y| within the cylinder.
    float a = direction.x() * direction.x() + direction.z() * direction.z();
    if (a > 0.0f) {
        float b = origin.x() * direction.x() + origin.z() * direction.z();
        float c = origin.x() * origin.x() + origin.z() * origin.z() - radius_ * radius_;
        float discriminant = b * b - a * c;
        if (discriminant >= 0.0f) {
            float t = (-b - std::sqrt(discriminant)) / a;
            btVector3 at = origin + direction * t;
            if (std::abs(at.y()) <= halfLength_)
                consider(t, btVector3(at.x(), 0.0f, at.z()) / radius_);
        }
    }
    return best;
}

}  // namespace eng
