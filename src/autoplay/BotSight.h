#pragma once
// What the autoplay bot can see of the current scene, the way a player sees the screen: where a world
// point shows, what a tap there would hit (a stand's button, a block), and the blocks of the planet.

#include <optional>
#include <vector>

#include "engine/math/Math.h"

namespace eng {
class Scene;
}

namespace game {

class Block;
class PlanetBlocks;

class BotSight {
  public:
    // A tap that would land on a block: where to tap, and where the camera's ray meets the block.
    struct Aim {
        eng::Vec2 screen{0.0f};
        eng::Vec3 landing{0.0f};
        Block* block = nullptr;  // the block the ray meets
    };

    // `known`: the blocks gathered at an earlier look, kept up to date by this sight.
    explicit BotSight(eng::Scene& scene, PlanetBlocks* known = nullptr);

    // Neither broken nor flying off.
    static bool unbroken(const Block& block);
    // Unbroken, not already under dynamite, and in the queries: what a tap or a walk may go for.
    static bool worthAiming(const Block& block);

    eng::Vec2 screenSize() const;
    // Where the main camera shows `world`, if it is in front of the camera and inside the screen, at
    // least `margin` pixels from every edge.
    std::optional<eng::Vec2> onScreen(const eng::Vec3& world, float margin) const;
    // A world-space button swallows a tap before any block.
    bool tapHitsButton(eng::Vec2 pixels) const;
    // The overlay's buttons (pause, sound, ...) take a press near them before the world sees it.
    bool nearOverlayButton(eng::Vec2 pixels) const;
    // A tap where `world` shows, if it is on the screen and lands on a block rather than a button. It lands
    // on the first block the camera's ray meets, which may lie in front of `world`.
    std::optional<Aim> aimAt(const eng::Vec3& world, float margin) const;
    // Of the blocks that taps on a grid over the screen would land on, the deepest one that is open (a
    // blast breaks only those): where to tap it.
    std::optional<eng::Vec2> deepestOpenBlockInView(float margin) const;

    // What keeps `block` covered (the first block out along each of its test rays), what covers those in
    // turn, and so on outwards: a blast breaks a covered block only once the open end of its chain is gone.
    std::vector<Block*> coverChain(const Block& block) const;
    // A tap on the open block of `block`'s chain nearest to it that a tap would land on.
    std::optional<eng::Vec2> uncoverTap(const Block& block, float margin) const;

    // Where the ray through the middle of the screen meets a block.
    std::optional<eng::Vec3> groundInView() const;

    // Every block of the level's planet, in no particular order.
    std::vector<Block*> planetBlocks() const;
    int unbrokenBlockCount() const;

  private:
    struct Hit {
        eng::Vec3 point{0.0f};
        Block* block = nullptr;  // nullptr for a shape that belongs to no block
    };
    std::optional<Hit> rayFromScreen(eng::Vec2 pixels, const char* layer) const;

    eng::Scene& scene_;
    PlanetBlocks* known_;
};

}  // namespace game
