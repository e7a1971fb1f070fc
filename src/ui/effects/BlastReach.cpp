/*
 * Places a blast marker on a landing spot and keeps its warning current. Aim stores the radius and
 * owner, poses and activates the node, then runs update at once so the marker is right before its
 * next regular update. An update checks the owner first, then queries the physics world, then
 * paints from the answer.
 */
#include "ui/effects/BlastReach.h"

#include <cmath>

#include "engine/physics/PhysicsWorld.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace game {

namespace {

void paintNode(const eng::NodeRef& ref, const eng::Vec4& color, float glow, float opacity) {
    eng::Node* node = ref.get();
    auto* renderer = node ? node->getComponent<eng::MeshRenderer>() : nullptr;
    if (!renderer)
        return;
    renderer->material.color = eng::Vec4(glm::vec3(color), 1.0f);
    renderer->material.emission = eng::Vec4(glm::vec3(color) * glow, 1.0f);
    renderer->material.opacity = opacity;
}

}  // namespace

// Leaves out the radius, the warning and the owner state, which take their in-class defaults, so
// the copy is not removed when the source's owner goes.
BlastReach::BlastReach(const BlastReach& other)
    : eng::ComponentOf<BlastReach>(other),
      dome(other.dome),
      spot(other.spot),
      safeColor(other.safeColor),
      warningColor(other.warningColor),
      glow(other.glow),
      throb(other.throb),
      throbRate(other.throbRate) {}

void BlastReach::describe(eng::Fields& f) {
    f.field("dome", dome);
    f.field("spot", spot);
    f.field("safeColor", safeColor);
    f.field("warningColor", warningColor);
    f.field("glow", glow);
    f.field("throb", throb);
    f.field("throbRate", throbRate);
}

void BlastReach::Aim(const eng::Vec3& point, const eng::Vec3& up, float radius,
                     std::weak_ptr<const eng::Component> answerTo) {
    reachRadius = radius;
    owner = std::move(answerTo);
    // An expired pointer looks the same as one that was never set; without this flag, update would
    // remove a reach that was given no owner.
    answersToOwner = !owner.expired();
    eng::Vec3 outward = glm::length(up) > 1e-6f ? glm::normalize(up) : eng::kUp;
    node().setPose(point, eng::fromToRotation(eng::kUp, outward));
    node().setActive(true);
    update();
}

void BlastReach::update() {
    if (answersToOwner) {
        auto current = owner.lock();
        if (!current || !current->hasNode() || current->node().isRemoved()) {
            scene().remove(node());
            return;
        }
    }
    warning = minerInside();
    paint();
}

bool BlastReach::minerInside() const {
    static const eng::LayerMask miner = eng::PhysicsWorld::layerMask({"Player"});
    return !scene().service<eng::PhysicsWorld>().overlapSphere(node().position(), reachRadius, miner).empty();
}

void BlastReach::paint() {
    const eng::Vec4& color = warning ? warningColor : safeColor;
    paintNode(dome, color, glow, color.a);
    paintNode(spot, color, glow, 1.0f);
    if (eng::Node* sphere = dome.get()) {
        float time = static_cast<float>(engine().clock().realtimeSinceStartup());
        // With a throb of 0.06 the factor runs from 0.94 to 1.06, so a radius of 5 is drawn
        // between 4.7 and 5.3 while the overlap test keeps using 5.
        float swell = warning ? 1.0f + throb * std::sin(2.0f * eng::kPi * throbRate * time) : 1.0f;
        sphere->setLocalScale(eng::Vec3(reachRadius * swell));
    }
}

}  // namespace game
