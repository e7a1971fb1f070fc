#pragma once
// The blocks of the level's planet as the autoplay bot last gathered them: gathered again only when the
// planet is another one or its shells hold another number of blocks. A walk over the planet's nodes costs
// milliseconds on a phone's processor, and the bot counts what is left at every look.

#include <vector>

#include "engine/scene/Refs.h"

namespace game {

class Block;
class PlanetCreator;

class PlanetBlocks {
  public:
    // Every block of `planet` (nullptr: none) that still exists, in no particular order.
    std::vector<Block*> of(PlanetCreator* planet);

  private:
    const PlanetCreator* planet_ = nullptr;
    size_t count_ = 0;
    std::vector<eng::Ref<Block>> blocks_;
};

}  // namespace game
