/*
 * Ties a collider component to its scene's PhysicsWorld: created() checks the fields and registers
 * the collider, fieldsChanged() has the world refresh it, and removed() takes it out again. The
 * shape and layer are kept as text, as scene files write them, and turned into an enum and an
 * index on request. The factory functions only fill in fields; nothing reaches the world until
 * created() runs.
 */
#include "engine/physics/Collider.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/JsonFields.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace eng {

namespace {

// Sets what all four shapes share; each factory then adds its own measures, and the rest keep
// their defaults. A wrong layer name is not noticed here but in created().
std::shared_ptr<Collider> made(std::string shape, std::string layer, const Vec3& center) {
    auto collider = std::make_shared<Collider>();
    collider->shape = std::move(shape);
    collider->layer = std::move(layer);
    collider->center = center;
    return collider;
}

}  // namespace

std::shared_ptr<Collider> Collider::box(const Vec3& size, std::string layer, const Vec3& center) {
    auto collider = made("box", std::move(layer), center);
    collider->size = size;
    return collider;
}

std::shared_ptr<Collider> Collider::sphere(float radius, std::string layer, const Vec3& center) {
    auto collider = made("sphere", std::move(layer), center);
    collider->radius = radius;
    return collider;
}

std::shared_ptr<Collider> Collider::capsule(float radius, float height, std::string layer,
                                            const Vec3& center) {
    auto collider = made("capsule", std::move(layer), center);
    collider->radius = radius;
    collider->height = height;
    return collider;
}

std::shared_ptr<Collider> Collider::convex(std::vector<Vec3> points, std::string layer, const Vec3& center) {
    auto collider = made("convex", std::move(layer), center);
    collider->points = std::move(points);
    return collider;
}

void Collider::describe(Fields& f) {
    f.field("shape", shape);
    f.field("center", center);
    f.field("size", size);
    f.field("radius", radius);
    f.field("height", height);
    f.field("points", points);
    f.field("layer", layer);
}

void Collider::created() {
    // The check comes before add(), so a collider that throws here is never registered.
    requireBuildableShape();
    scene().service<PhysicsWorld>().add(*this);
}

// Checked where a scene or a clone first makes the collider, so a spoiled one names its node at once.
void Collider::requireBuildableShape() const {
    // The message names the node's path, so the collider has to be on a node before this is
    // called.
    const std::string where = "collider on \"" + node().path() + "\"";
    ColliderShape kind;
    if (!shapeKind(kind))
        throw ContentError(where + ": unknown shape \"" + shape + "\" (box, sphere, capsule or convex)");
    if (kind == ColliderShape::Convex && points.empty())
        throw ContentError(where + ": a convex shape needs points");
    if (eng::layerIndex(layer) < 0)
        throw ContentError(where + ": unknown layer \"" + layer + "\"");
}

void Collider::removed() {
    // A closing scene's collision world goes whole, after the nodes.
    if (scene().isClosing())
        return;
    // Looks the world up with findService() and does nothing if the scene has none.
    if (auto* world = scene().findService<PhysicsWorld>())
        world->remove(*this);
}

void Collider::fieldsChanged() {
    // Without a node in a scene there is no world to refresh; fields set before then are read when
    // created() registers the collider.
    if (!hasNode() || !node().scene() || node().isRemoved())
        return;
    scene().service<PhysicsWorld>().refresh(*this);
}

// Names match exactly, so "Box" is unknown. On false `kind` is left unset, and callers must not
// read it.
bool Collider::shapeKind(ColliderShape& kind) const {
    if (shape == "box")
        kind = ColliderShape::Box;
    else if (shape == "sphere")
        kind = ColliderShape::Sphere;
    else if (shape == "capsule")
        kind = ColliderShape::Capsule;
    else if (shape == "convex")
        kind = ColliderShape::Convex;
    else
        return false;
    return true;
}

int Collider::layerIndex() const {
    // The `eng::` is needed: a plain layerIndex would find this member, which takes no argument.
    int index = eng::layerIndex(layer);
    return index < 0 ? 0 : index;
}

}  // namespace eng
