#pragma once
// The blocks that must go before the miner, standing over a spot of the surface, can dig the core: every
// block that a miner-wide shaft from that spot down to the core passes through, and every block lying
// over one of those (a covered block takes no damage, so what covers it goes first). The count measures
// how much work a level asks from a start spot; the autoplay bot digs the blocks it lists.
//
// Blocks that have broken are out of the queries and never listed, so asking again during play gives
// what is left to do.

#include <vector>

#include "engine/math/Math.h"

namespace eng {
class Scene;
}

namespace game {

class Block;

class CoreShaft {
  public:
    // The miner's capsule radius in the main scene: the narrowest hole it walks down.
    static constexpr float kMinerRadius = 0.24f;
    // The miner's dig ray reaches this far below its feet (a little less than the main scene's miner), so
    // the shaft ends that far over the core.
    static constexpr float kDigReach = 0.2f;

    // The blocks to remove for the spot over the planet's centre in `direction` (any length), the shaft's
    // own blocks first from the outside in, then those that cover them. The core is never listed.
    static std::vector<Block*> blocksToRemove(eng::Scene& scene, const eng::Vec3& direction,
                                              float shaftRadius = kMinerRadius);

    // How far from the centre the core's surface lies under `up` (a unit vector); 0 without a core.
    static float coreTop(eng::Scene& scene, const eng::Vec3& up);

  private:
    static std::vector<Block*> shaftBlocks(eng::Scene& scene, const eng::Vec3& up, float shaftRadius);
    // Every block on the ray, beyond those already listed.
    static void addBlocksOnRay(eng::Scene& scene, const eng::Vec3& origin, const eng::Vec3& direction,
                               std::vector<Block*>& listed);
};

}  // namespace game
