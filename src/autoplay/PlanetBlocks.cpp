/*
 * Serves a planet's blocks from a kept list of references, so a block destroyed between two calls
 * drops out without another walk of the nodes.
 */
#include "autoplay/PlanetBlocks.h"

#include "engine/scene/Node.h"
#include "mining/Block.h"
#include "planet/PlanetCreator.h"

namespace game {

std::vector<Block*> PlanetBlocks::of(PlanetCreator* planet) {
    if (!planet) {
        // Forgetting the planet makes the next non-null one differ, so its blocks are gathered
        // even if its count equals the old count_.
        planet_ = nullptr;
        blocks_.clear();
        return {};
    }
    size_t count = planet->blockCount();
    if (planet != planet_ || count != count_) {
        planet_ = planet;
        count_ = count;
        std::vector<Block*> found;
        planet->node().getComponentsInChildren(found);
        blocks_.clear();
        for (Block* block : found)
            blocks_.emplace_back(std::static_pointer_cast<Block>(block->shared_from_this()));
    }
    std::vector<Block*> blocks;
    blocks.reserve(blocks_.size());
    for (const eng::Ref<Block>& ref : blocks_)
        if (Block* block = ref.get())
            blocks.push_back(block);
    return blocks;
}

}  // namespace game
