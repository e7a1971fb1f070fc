#pragma once
#include "engine/scene/ComponentRegistry.h"

namespace game {

// Every component type of the engine and the game, by name, as scene files know them.
eng::ComponentRegistry gameComponentRegistry();

}  // namespace game
