#pragma once
// A way on for a miner that stands stuck. When the miner has stood still for `stillSeconds` with
// nothing it can dig (the block underfoot is covered, the hole is narrower than the miner, it stands on
// a rim), a hand slides from the miner towards the block it could dig that lies nearest the core (an
// open pit before the surface beside it), as the drag that takes it there; if there is none near, a line
// of text says what is left to do (blast a way, or restart). While a stick flies or a blast runs the
// planet is changing under the hint, and while the pause panel shows the hint would show through it: it
// waits in both cases.
//
// A block the miner could dig is one no other block covers, with room above it for the miner to stand:
// the miner's own capsule, set on the block's top, must touch no block.
//
// It drives "HintHand" and "HintText" in the UI document on its own node.

#include <any>

#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Refs.h"

namespace eng {
class Element;
class Label;
}  // namespace eng

namespace game {

class Block;
class Player;

class StallHint : public eng::ComponentOf<StallHint> {
  public:
    static constexpr const char* kTypeName = "StallHint";

    // The miner's rig (the node with the Player).
    eng::NodeRef player;
    float stillSeconds = 3.0f;
    // The hand slides this far (reference units) in each of its strokes, which take strokeSeconds.
    float slide = 80.0f;
    float strokeSeconds = 1.0f;
    // Blocks further than this from the miner are no hint worth following.
    float searchRadius = 6.0f;
    // How many of the nearest uncovered blocks are tried for room, at most.
    int candidates = 48;
    // The stuck miner's target is looked for again this often, in case the planet changed.
    float searchEvery = 2.0f;
    // Seconds of game time the hint waits after a throw is ordered, and after a blast.
    float quietAfterThrow = 2.5f;
    float quietAfterBlast = 1.0f;

    void describe(eng::Fields& f) override;
    void start() override;
    void update() override;

    // The block the hand points to, or nullptr (no hint, or the text one).
    Block* target() const { return target_.get(); }
    bool shown() const { return shown_; }

  private:
    bool stuck(Player& miner);
    bool waits() const;
    void OnThrowDynamite(const std::any&);
    void OnDynamiteExplosion(const std::any&);
    Block* nearestDiggableBlock(Player& miner);
    bool roomAbove(const Block& block, const Player& miner) const;
    void showHint(Player& miner);
    void slideHand(Player& miner, Block& block);
    void hide();

    eng::Element* hintHand = nullptr;
    eng::Label* hintText = nullptr;
    eng::Ref<Block> target_;
    double searchedAt = -1.0;
    double quietUntil = -1.0;
    bool shown_ = false;
};

}  // namespace game
