#pragma once
// The column of the planet that the autoplay bot digs down to the core: chosen near the miner where the
// fewest blocks stand in the way (CoreShaft), and the blocks of it still standing, looked at again as
// they break. A crater already dug makes the columns through it cheap, so the choice stays there.

#include <vector>

#include "engine/math/Math.h"
#include "engine/scene/Refs.h"
#include "mining/Block.h"

namespace eng {
class Scene;
}

namespace game {

class CoreColumn {
  public:
    // Refreshes what is left at most every half second, and chooses again every few seconds (at once
    // after reset or rethink).
    void update(eng::Scene& scene, const std::vector<Block*>& planetBlocks, const eng::Vec3& minerAt,
                double now);
    void reset();
    // Choose again at the next update, whatever the last choice was.
    void rethink() { nextChoice_ = 0.0; }

    bool chosen() const { return chosen_; }
    // From the planet's centre out through the column.
    const eng::Vec3& direction() const { return direction_; }
    // The column's blocks still standing, the shaft's outside in, then those covering them.
    std::vector<Block*> remaining() const;
    bool contains(const Block& block) const;
    // Where the miner digs the core from: the core's surface under the column.
    const eng::Vec3& foot() const { return foot_; }

  private:
    void choose(eng::Scene& scene, const std::vector<Block*>& planetBlocks, const eng::Vec3& minerAt);
    void refresh(eng::Scene& scene);
    static std::vector<eng::Vec3> candidates(const std::vector<Block*>& planetBlocks,
                                             const eng::Vec3& minerAt);

    bool chosen_ = false;
    eng::Vec3 direction_{0.0f, 1.0f, 0.0f};
    eng::Vec3 foot_{0.0f};
    std::vector<eng::Ref<Block>> blocks_;
    double nextRefresh_ = 0.0;
    double nextChoice_ = 0.0;
};

}  // namespace game
