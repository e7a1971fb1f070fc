/*
 * Lists lights in the scene's RenderRegistry from creation to removal; main() returns the first
 * active, enabled one, or nullptr.
 */
#include "engine/render/Light.h"

#include "engine/render/RenderRegistry.h"

namespace eng {

void Light::created() {
    scene().service<RenderRegistry>().add(this);
}

void Light::removed() {
    RenderRegistry::leave(scene(), this);
}

Light* Light::main(Scene& scene) {
    for (Light* light : scene.service<RenderRegistry>().lights)
        if (light->isActiveAndEnabled())
            return light;
    return nullptr;
}

}  // namespace eng
