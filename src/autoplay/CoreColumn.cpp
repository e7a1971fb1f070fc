/*
 * Picks a direction out from the planet's centre and keeps the list of blocks to remove along it.
 * update drives everything by the caller's clock: a slow, costly choice weighs many directions
 * through choose, and between choices refresh only lists the blocks of the chosen one again.
 * CoreShaft does the geometry, and the cost is blocks to dig plus walking. Until a choice has
 * succeeded, direction and foot hold no column, so callers must ask chosen first.
 */
#include "autoplay/CoreColumn.h"

#include <algorithm>

#include "engine/scene/Node.h"
#include "mining/Block.h"
#include "planet/CoreShaft.h"

namespace game {

namespace {

constexpr double kRefreshPause = 0.5;
constexpr double kChoicePause = 8.0;
// Columns through blocks this close to the miner are weighed; farther ones cost too much walking.
constexpr float kSearchRadius = 2.5f;
constexpr size_t kMostCandidates = 24;
// Two directions closer than this (radians) are one column.
constexpr float kSameColumn = 0.06f;
// A unit of walking weighs as much as this many blocks to dig.
constexpr float kWalkWeight = 1.5f;
// The bot digs its shaft wider than the miner: a hole just the miner's width has slanted walls it wedges
// in on its way down.
constexpr float kShaftRadius = 0.36f;
// Another column must save this many blocks to be worth leaving the one being dug.
constexpr int kSwitchGain = 3;

eng::Ref<Block> refTo(Block* block) {
    // Blocks are kept as Refs rather than bare pointers because the list outlives the frame it was
    // made in; remaining checks each one for null. The block must already be owned by a shared_ptr
    // for shared_from_this to work.
    return eng::Ref<Block>(std::static_pointer_cast<Block>(block->shared_from_this()));
}

float walk(const eng::Vec3& direction, const eng::Vec3& minerAt) {
    // Straight distance from the miner to the point at its own height along the direction. A miner
    // 5 units from the centre and a direction at right angles to it give about 7.07.
    return glm::length(glm::normalize(direction) * glm::length(minerAt) - minerAt);
}

}  // namespace

void CoreColumn::reset() {
    chosen_ = false;
    blocks_.clear();
    // Zero times make the next update choose at once instead of waiting out the pause.
    nextRefresh_ = nextChoice_ = 0.0;
}

void CoreColumn::update(eng::Scene& scene, const std::vector<Block*>& planetBlocks, const eng::Vec3& minerAt,
                        double now) {
    if (now >= nextChoice_) {
        choose(scene, planetBlocks, minerAt);
        nextChoice_ = now + kChoicePause;
        // choose has just filled the block list, so the refresh is put off as well.
        nextRefresh_ = now + kRefreshPause;
    } else if (now >= nextRefresh_) {
        refresh(scene);
        nextRefresh_ = now + kRefreshPause;
    }
}

std::vector<eng::Vec3> CoreColumn::candidates(const std::vector<Block*>& planetBlocks,
                                              const eng::Vec3& minerAt) {
    std::vector<std::pair<float, eng::Vec3>> near;
    for (Block* block : planetBlocks) {
        eng::Vec3 at = block->node().position();
        float distance = glm::length(at - minerAt);
        // A block at the very centre has no direction, and normalizing a zero vector would give
        // NaNs that spoil every later comparison.
        if (!block->isCore && distance <= kSearchRadius && glm::length(at) > 0.0f)
            near.emplace_back(distance, glm::normalize(at));
    }
    std::sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<eng::Vec3> directions;
    // The miner's own direction goes in first and costs no walking. It also leaves something to
    // choose when no block lies within the search radius.
    if (glm::length(minerAt) > 0.0f)
        directions.push_back(glm::normalize(minerAt));
    for (const auto& candidate : near) {
        if (directions.size() >= kMostCandidates)
            break;
        const eng::Vec3& direction = candidate.second;
        // For unit vectors this close, the length of their difference is practically the angle
        // between them in radians. The list is sorted by distance, so the block nearest to the
        // miner stands for its group.
        bool seen = std::any_of(directions.begin(), directions.end(), [&](const eng::Vec3& other) {
            return glm::length(other - direction) < kSameColumn;
        });
        if (!seen)
            directions.push_back(direction);
    }
    return directions;
}

void CoreColumn::choose(eng::Scene& scene, const std::vector<Block*>& planetBlocks,
                        const eng::Vec3& minerAt) {
    auto cost = [&](const eng::Vec3& direction, size_t blocks) {
        return static_cast<float>(blocks) + kWalkWeight * walk(direction, minerAt);
    };
    std::vector<eng::Vec3> directions = candidates(planetBlocks, minerAt);
    std::vector<Block*> best;
    eng::Vec3 bestDirection = direction_;
    float bestCost = 0.0f;
    if (chosen_) {
        best = CoreShaft::blocksToRemove(scene, direction_, kShaftRadius);
        // The current column gets a head start. With 10 blocks left and no walk it counts as 7, so
        // a column of 6 blocks one unit away (6 + 1.5 = 7.5) loses, and one of 5 blocks (6.5)
        // wins.
        bestCost = cost(direction_, best.size()) - static_cast<float>(kSwitchGain);
    }
    for (const eng::Vec3& direction : directions) {
        std::vector<Block*> blocks = CoreShaft::blocksToRemove(scene, direction, kShaftRadius);
        float c = cost(direction, blocks.size());
        // Without an earlier choice the first direction is taken whatever it costs, as bestCost is
        // still a meaningless 0.
        if (!chosen_ || c < bestCost) {
            chosen_ = true;
            best = std::move(blocks);
            bestDirection = direction;
            bestCost = c;
        }
    }
    if (!chosen_)
        return;
    direction_ = bestDirection;
    // The foot is worked out only here; refresh leaves it alone because the direction has not
    // changed.
    foot_ = direction_ * CoreShaft::coreTop(scene, direction_);
    blocks_.clear();
    for (Block* block : best)
        blocks_.push_back(refTo(block));
}

void CoreColumn::refresh(eng::Scene& scene) {
    if (!chosen_)
        return;
    blocks_.clear();
    for (Block* block : CoreShaft::blocksToRemove(scene, direction_, kShaftRadius))
        blocks_.push_back(refTo(block));
}

std::vector<Block*> CoreColumn::remaining() const {
    std::vector<Block*> blocks;
    // The list can be half a second old, so blocks broken since the last refresh are filtered out
    // here.
    for (const eng::Ref<Block>& ref : blocks_)
        if (Block* block = ref.get(); block && block->currentHealth() > 0.0f)
            blocks.push_back(block);
    return blocks;
}

bool CoreColumn::contains(const Block& block) const {
    return std::any_of(blocks_.begin(), blocks_.end(),
                       [&](const eng::Ref<Block>& ref) { return ref.get() == &block; });
}

}  // namespace game
