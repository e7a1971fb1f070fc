// The list of the engine's component types, one line per type; each module adds its own.
#include "engine/scene/ComponentRegistry.h"

#include "engine/anim/Animator.h"
#include "engine/audio/SoundSource.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ScreenImage.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/UIDocument.h"

namespace eng {

void registerEngineComponents(ComponentRegistry& registry) {
    (void)registry;
    registry.add<Collider>();
    registry.add<Animator>();
    registry.add<SoundSource>();
    registry.add<Camera>();
    registry.add<Light>();
    registry.add<MeshRenderer>();
    registry.add<TextMesh>();
    registry.add<ScreenImage>();
    registry.add<ParticleSystem>();
    registry.add<UIDocument>();
}

}  // namespace eng
