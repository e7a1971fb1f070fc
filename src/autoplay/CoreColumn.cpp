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
// The blocks a frame's part of a search may list before it stops: on the first planet a few shafts, on the
// largest one a shaft. A shaft's own queries (its capsule, the ray to the core) count as two blocks more.
constexpr size_t kBlocksPerStep = 8;
constexpr size_t kShaftQueries = 2;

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
    nextRefresh_ = nextChoice_ = 0.0;
    searching_ = false;
    pending_.clear();
    bestBlocks_.clear();
}

void CoreColumn::rethink() {
    nextChoice_ = 0.0;
    // A search from where the miner stood before is no answer to the new question.
    searching_ = false;
}

void CoreColumn::update(eng::Scene& scene, const std::function<std::vector<Block*>()>& planetBlocks,
                        const eng::Vec3& minerAt, double now) {
    if (searching_)
        return;
    if (now >= nextChoice_) {
        startSearch(planetBlocks(), minerAt);
        nextChoice_ = now + kChoicePause;
        nextRefresh_ = now + kRefreshPause;
    } else if (now >= nextRefresh_ && lostBlock()) {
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

void CoreColumn::startSearch(const std::vector<Block*>& planetBlocks, const eng::Vec3& minerAt) {
    searching_ = true;
    weighedCurrent_ = !chosen_;
    pending_ = candidates(planetBlocks, minerAt);
    nextPending_ = 0;
    searchFrom_ = minerAt;
    haveBest_ = false;
    bestBlocks_.clear();
}

void CoreColumn::step(eng::Scene& scene) {
    // A shaft's rays grow with the blocks it lists: a frame weighs shafts until it has listed its share,
    // so a small planet's search ends in a frame or two and a large one's spreads over many.
    size_t listed = 0;
    while (searching_ && listed < kBlocksPerStep) {
        // The column being dug goes first, and another must beat it by a margin.
        if (!weighedCurrent_) {
            weighedCurrent_ = true;
            listed += weigh(scene, direction_, static_cast<float>(kSwitchGain));
        } else if (nextPending_ < pending_.size()) {
            listed += weigh(scene, pending_[nextPending_++], 0.0f);
        }
        if (nextPending_ >= pending_.size())
            finishSearch(scene);
    }
}

float CoreColumn::cost(const eng::Vec3& direction, size_t blocks) const {
    return static_cast<float>(blocks) + kWalkWeight * walk(direction, searchFrom_);
}

size_t CoreColumn::weigh(eng::Scene& scene, const eng::Vec3& direction, float gain) {
    std::vector<Block*> blocks = CoreShaft::blocksToRemove(scene, direction, kShaftRadius);
    size_t listed = blocks.size() + kShaftQueries;
    float c = cost(direction, blocks.size()) - gain;
    if (haveBest_ && c >= bestCost_)
        return listed;
    haveBest_ = true;
    bestCost_ = c;
    bestDirection_ = direction;
    bestBlocks_.clear();
    for (Block* block : blocks)
        bestBlocks_.push_back(refTo(block));
    return listed;
}

void CoreColumn::finishSearch(eng::Scene& scene) {
    searching_ = false;
    pending_.clear();
    if (!haveBest_)
        return;
    chosen_ = true;
    direction_ = bestDirection_;
    foot_ = direction_ * CoreShaft::coreTop(scene, direction_);
    blocks_ = std::move(bestBlocks_);
    bestBlocks_.clear();
}

// Only a block that broke changes the list: breaking takes blocks out of the queries and adds none.
bool CoreColumn::lostBlock() const {
    return std::any_of(blocks_.begin(), blocks_.end(), [](const eng::Ref<Block>& ref) {
        Block* block = ref.get();
        return !block || block->currentHealth() <= 0.0f;
    });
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
