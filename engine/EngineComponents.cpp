// The list of the engine's component types, one line per type; each module adds its own.
#include "engine/scene/ComponentRegistry.h"

namespace eng {

void registerEngineComponents(ComponentRegistry& registry) {
    (void)registry;
}

}  // namespace eng
