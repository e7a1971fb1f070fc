#pragma once
// What the autoplay bot can see of the current scene, the way a player sees the screen: where a world
// point shows, what a tap there would hit (a stand's button, a block), and the blocks of the planet.

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "engine/math/Math.h"

namespace eng {
class Scene;
}

namespace game {

class Block;

class BotSight {
  public:
    explicit BotSight(eng::Scene& scene);

    eng::Vec2 screenSize() const;
    // Where the main camera shows `world`, if it is in front of the camera and inside the screen, at
    // least `margin` pixels from every edge.
    std::optional<eng::Vec2> onScreen(const eng::Vec3& world, float margin) const;
    // What a tap at `pixels` would reach first: a world-space button swallows the tap before any block.
    bool tapHitsButton(eng::Vec2 pixels) const;
    std::optional<eng::Vec3> tapHitsBlockAt(eng::Vec2 pixels) const;
    // Of the blocks that taps on a grid over the screen would land on, the deepest one that is open (a
    // blast breaks only those) and whose landing point passes `allowed` (if given): where to tap it.
    using LandingTest = std::function<bool(const eng::Vec3& landing)>;
    std::optional<eng::Vec2> deepestOpenBlockInView(float margin, const LandingTest& allowed = {}) const;

    // Every block of the level's planet, in no particular order.
    std::vector<Block*> planetBlocks() const;
    // Blocks that still stand (not broken, not flying off).
    int standingBlockCount() const;

  private:
    // Where a tap's ray meets the first block shape, and the block (nullptr if the shape has none).
    std::optional<std::pair<eng::Vec3, Block*>> landingAt(eng::Vec2 pixels) const;
    std::optional<eng::Vec3> castFromScreen(eng::Vec2 pixels, const char* layer) const;

    eng::Scene& scene_;
};

}  // namespace game
