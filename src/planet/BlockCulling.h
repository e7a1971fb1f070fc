#pragma once
// Leaves out of a frame the planet's blocks that nothing can see from the frame's eye: most of a planet
// lies under its outer shell or on its far side, and drawing it all was most of a software renderer's
// frame. A block is hidden when every line from the eye to it runs into something that is surely drawn
// and opaque first:
//   - the intact core, a solid ball at the centre, or
//   - a shell that is intact where the lines cross it: neighbouring blocks of a shell meet, so an intact
//     stretch of shell lets nothing through (the pictures drawn with and without culling are the same).
// A shell is intact about a point when no block near it has broken, shows its broken look (whose cracks
// let light through), has left the pose the builder gave it (sinking, shaking, flying off) or is gone.
// The test runs in every planned frame with that frame's eye, after the frame's game logic, so a block
// that a new crater, a moved camera or the victory lays open is drawn in the very frame it shows.
// Blocks change a few dozen times a level and the camera drifts, so the intact blocks' answers are kept:
// they are worked out for every eye within a small slack of the frame's, and worked out again only when
// a block opens, the eye leaves that slack or the planet's shells move. Open blocks (few, and they may be
// moving) are tested anew in every frame.
//
// The planet builder hands over its blocks when it has built them; the planet's centre is its node's
// origin (the planet may be moved and scaled as a whole, never stretched).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Culler.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Refs.h"

namespace game {

class Block;

class BlockCulling : public eng::Culler {
  public:
    static constexpr const char* kTypeName = "BlockCulling";

    std::string_view typeName() const override { return kTypeName; }
    // A copy watches nothing until its own planet is built.
    std::shared_ptr<eng::Component> clone() const override { return std::make_shared<BlockCulling>(); }
    bool hasUpdate() const override { return true; }
    // From the frame after the planet's build on, gets to know a few hundred more blocks a frame, until it
    // knows them all; then it rests until the next build.
    void update() override;

    // The blocks of each shell, outermost shell first, and the core (may be null), as the builder leaves
    // them: their poses now are the intact ones. Replaces what was watched before.
    void watch(const std::vector<std::vector<eng::Node*>>& shells, eng::Node* core);

    void cull(const eng::CullView& view) override;

    // Blocks the last cull hid, for tests and benchmarks.
    size_t hiddenBlocks() const { return hiddenBlocks_; }

  private:
    struct Watched {
        eng::NodeRef node;
        eng::Ref<Block> block;
        eng::Vec3 builtCenter{0.0f};  // planet space
        eng::Vec3 builtPosition{0.0f};
        eng::Quat builtRotation{1.0f, 0.0f, 0.0f, 0.0f};
        float radius = 0.0f;           // planet space, round every renderer below the block
        float outerReach = 0.0f;       // planet space: the farthest any of them reaches from the centre
        size_t children = kNotListed;  // the block's children when its renderers were listed
        std::vector<eng::Ref<eng::MeshRenderer>> renderers;
        bool opened = false;  // broken, cracked, moved or gone: for good
        bool intact = false;  // in this cull
        // This cull's look-up of `node` (null once gone), valid only while the cull runs: nothing is
        // removed while a frame is planned.
        eng::Node* now = nullptr;
    };
    struct Shell {
        eng::NodeRef layer;    // the node that holds its blocks
        float radius = 0.0f;   // of the sphere through the middle of its blocks
        float spacing = 0.0f;  // the farthest any block lies from its nearest neighbour
        std::vector<Watched> blocks;
        std::vector<eng::Vec3> holes;  // built centres of the blocks that are not intact
        eng::Vec3 holesCentre{0.0f};   // and a sphere round them all
        float holesRadius = 0.0f;
        bool seals = false;  // false once so much of it is open that it hides nothing
    };
    struct Core {
        Watched watched;
        float solidRadius = 0.0f;
    };
    // One line of sight: from the eye to the centre of a block's sphere, in planet space.
    struct Sight {
        eng::Vec3 eye;
        eng::Vec3 direction;  // unit
        float length;
        float radius;  // of the block's sphere
        // How far the eye may stray: the lines from anywhere within it lie within this of the cone's.
        float slack = 0.0f;
        // The cone of lines from the eye to the sphere, this far across at distance `t` from the eye.
        float spreadAt(float t) const;
    };

    Watched watchedFor(eng::Node& block, const glm::mat4& worldToPlanet) const;
    void listRenderers(Watched& watched, const glm::mat4& worldToPlanet);
    bool stillIntact(const Watched& watched) const;
    bool lookAt(Watched& watched) const;
    bool findHoles(const glm::mat4& worldToPlanet);
    bool keptHidesFit(const eng::Vec3& eye) const;
    void keepHides(const eng::Vec3& eye, const glm::mat4& worldToPlanet);
    bool hides(const Watched& watched, const eng::Vec3& eye, const glm::mat4& worldToPlanet,
               float slack) const;
    static void boundHoles(Shell& shell);
    bool coreHides(const Sight& sight) const;
    bool shellsHide(const Sight& sight, float outerReach) const;
    bool sealedAt(const Shell& shell, const eng::Vec3& point, float reach) const;
    void hide(const Watched& watched, const eng::CullView& view);
    uint64_t shellsPose() const;

    static constexpr size_t kNotListed = SIZE_MAX;

    std::vector<Shell> shells_;
    size_t listed_ = 0;  // shells whose blocks' renderers are all listed
    size_t listedInShell_ = 0;
    uint64_t watchedInFrame_ = 0;
    std::unique_ptr<Core> core_;
    size_t hiddenBlocks_ = 0;
    // Blocks whose renderers were listed (again), so that kept answers know when they are out of date.
    size_t listings_ = 0;
    // The intact blocks hidden from every eye within kEyeSlack of keptEye_, and what that depended on.
    std::vector<const Watched*> keptHidden_;
    bool kept_ = false;
    eng::Vec3 keptEye_{0.0f};
    uint64_t keptShellsPose_ = 0;
    size_t keptListings_ = 0;
    std::vector<Watched*> open_;  // this cull's listed blocks that are not intact
};

}  // namespace game
