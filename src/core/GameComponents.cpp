#include "core/GameComponents.h"

namespace game {

eng::ComponentRegistry gameComponentRegistry() {
    eng::ComponentRegistry registry;
    eng::registerEngineComponents(registry);
    return registry;
}

}  // namespace game
