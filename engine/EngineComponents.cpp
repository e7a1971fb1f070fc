// The list of the engine's component types, one line per type; each module adds its own.
#include "engine/scene/ComponentRegistry.h"

#include "engine/physics/Collider.h"

namespace eng {

void registerEngineComponents(ComponentRegistry& registry) {
    (void)registry;
    registry.add<Collider>();
}

}  // namespace eng
