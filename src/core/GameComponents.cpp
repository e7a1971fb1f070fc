/*
 * Collects the engine's component types and then the game's own in one registry, which is built
 * anew on each call and handed to the caller by value.
 */
#include "core/GameComponents.h"

#include "core/DataHandler.h"
#include "core/GameHandler.h"
#include "core/Hub.h"
#include "input/TouchHandler.h"
#include "ui/AudioHandler.h"
#include "ui/EffectHandler.h"

namespace game {

eng::ComponentRegistry gameComponentRegistry() {
    eng::ComponentRegistry registry;
    eng::registerEngineComponents(registry);
    registry.add<Hub>();
    registry.add<DataHandler>();
    registry.add<GameHandler>();
    registry.add<TouchHandler>();
    registry.add<EffectHandler>();
    registry.add<AudioHandler>();
    return registry;
}

}  // namespace game
