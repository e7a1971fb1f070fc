/*
 * Casts five short rays down at a fixed interval of game time and switches the mesh renderers
 * under the node only when the answer differs from shown_. The core explosion handler turns them
 * off and stops updates, so no later probe can turn them back on. Both paths go through show,
 * which keeps shown_ in step with the renderers.
 */
#include "shop/GroundGlow.h"

#include <vector>

#include "core/Hub.h"
#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/JsonFields.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace game {

void GroundGlow::describe(eng::Fields& f) {
    f.field("radius", radius);
    f.field("maxGap", maxGap);
}

void GroundGlow::start() {
    Hub::on(HubEvent::CoreExplosionBegin, HubCallback::bind(this, &GroundGlow::CoreExplosionBegin));
}

void GroundGlow::CoreExplosionBegin(const std::any&) {
    show(false);
    setUpdating(false);
}

void GroundGlow::update() {
    double now = engine().clock().time();
    if (now < nextProbeAt_)
        return;
    // Counted from now, so a long frame leads to one probe, not a burst of missed ones.
    nextProbeAt_ = now + kProbeInterval;
    bool wanted = groundBeneath();
    if (wanted != shown_)
        show(wanted);
}

bool GroundGlow::groundBeneath() const {
    static const eng::LayerMask blocks = eng::layerMask({"Target"});
    auto& physics = scene().service<eng::PhysicsWorld>();
    const eng::Node& self = node();
    eng::Vec3 down = -self.up();
    const eng::Vec3 probes[] = {{0.0f, 0.0f, 0.0f},
                                {radius, 0.0f, 0.0f},
                                {-radius, 0.0f, 0.0f},
                                {0.0f, 0.0f, radius},
                                {0.0f, 0.0f, -radius}};
    // One miss settles it, so the remaining rays are skipped.
    for (const eng::Vec3& probe : probes)
        if (!physics.raycast(self.transformPoint(probe), down, maxGap, blocks))
            return false;
    return true;
}

void GroundGlow::show(bool shown) {
    shown_ = shown;
    std::vector<eng::MeshRenderer*> renderers;
    node().getComponentsInChildren(renderers, true);
    for (eng::MeshRenderer* renderer : renderers)
        renderer->setEnabled(shown);
}

}  // namespace game
