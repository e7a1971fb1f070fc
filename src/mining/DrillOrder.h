#pragma once
// The payload of CreateDrill: the block to drill, where it stands and its outward axis. The block is held
// weakly, so a drill that outlives its block finds it empty instead of dangling.

#include "engine/math/Math.h"
#include "engine/scene/Node.h"
#include "engine/scene/Refs.h"
#include "mining/Block.h"

namespace game {

struct DrillOrder {
    eng::Vec3 position{0.0f};
    eng::Vec3 up{0.0f};
    eng::Ref<Block> block;
};

}  // namespace game
