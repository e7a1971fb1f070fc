#include "core/GameComponents.h"

#include "core/DataHandler.h"
#include "core/GameHandler.h"
#include "core/Hub.h"
namespace game {

eng::ComponentRegistry gameComponentRegistry() {
    eng::ComponentRegistry registry;
    eng::registerEngineComponents(registry);
    registry.add<Hub>();
    registry.add<DataHandler>();
    registry.add<GameHandler>();
    return registry;
}

}  // namespace game
