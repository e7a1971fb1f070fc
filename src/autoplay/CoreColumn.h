#pragma once
// The column of the planet that the autoplay bot digs down to the core: chosen near the miner where the
// fewest blocks stand in the way (CoreShaft), and the blocks of it still standing, looked at again as
// they break. A crater already dug makes the columns through it cheap, so the choice stays there.
//
// A search goes in pieces over frames (step), never all at once: on a large planet one shaft takes dozens
// of rays, and the bot runs inside the frame a player's phone has to keep short. The old choice stands
// until the search ends.

#include <functional>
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
    // Starts a search every few seconds (at once after reset or rethink), and, between searches, lists
    // again what is left once a block of the column broke, at most every half second.
    // `planetBlocks` is asked only when a search starts.
    void update(eng::Scene& scene, const std::function<std::vector<Block*>()>& planetBlocks,
                const eng::Vec3& minerAt, double now);
    // Weighs the next shafts of the search under way, as many as a frame may list blocks; the last one
    // makes the choice.
    void step(eng::Scene& scene);
    void reset();
    // Choose again at the next update, whatever the last choice was.
    void rethink();

    bool chosen() const { return chosen_; }
    // A search is under way: step it each frame.
    bool searching() const { return searching_; }
    // From the planet's centre out through the column.
    const eng::Vec3& direction() const { return direction_; }
    // The column's blocks still standing, the shaft's outside in, then those covering them.
    std::vector<Block*> remaining() const;
    bool contains(const Block& block) const;
    // Where the miner digs the core from: the core's surface under the column.
    const eng::Vec3& foot() const { return foot_; }

  private:
    void startSearch(const std::vector<Block*>& planetBlocks, const eng::Vec3& minerAt);
    // The blocks the shaft listed.
    size_t weigh(eng::Scene& scene, const eng::Vec3& direction, float gain);
    void finishSearch(eng::Scene& scene);
    float cost(const eng::Vec3& direction, size_t blocks) const;
    bool lostBlock() const;
    void refresh(eng::Scene& scene);
    static std::vector<eng::Vec3> candidates(const std::vector<Block*>& planetBlocks,
                                             const eng::Vec3& minerAt);

    bool chosen_ = false;
    eng::Vec3 direction_{0.0f, 1.0f, 0.0f};
    eng::Vec3 foot_{0.0f};
    std::vector<eng::Ref<Block>> blocks_;
    double nextRefresh_ = 0.0;
    double nextChoice_ = 0.0;

    // The search under way: the shafts still to weigh, from where, and the cheapest so far.
    bool searching_ = false;
    bool weighedCurrent_ = false;
    std::vector<eng::Vec3> pending_;
    size_t nextPending_ = 0;
    eng::Vec3 searchFrom_{0.0f};
    bool haveBest_ = false;
    float bestCost_ = 0.0f;
    eng::Vec3 bestDirection_{0.0f};
    std::vector<eng::Ref<Block>> bestBlocks_;
};

}  // namespace game
