#pragma once
// The planet builder, on the root of a planet template: fills the planet's nested shells with
// hexagonal and pentagonal blocks from the built-in cell layouts when the planet starts. Each block is
// turned outwards, its model spun so its corners meet the cell's corners and scaled a little by its
// distance from the nearest pentagon; then each shell is turned, and a tenth of a second later the
// resource placer hides the planet's resource piles in the blocks. The build at the start goes in
// steps of a few blocks each (a start that goes on over steps), so a host can hand the thread back
// between them; the planet is the same as one built in one go.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Refs.h"
#include "planet/BlockData.h"
#include "planet/LayerData.h"
#include "planet/Pattern.h"
#include "planet/ResourceCreator.h"
#include "planet/ResourceParameters.h"

namespace game {

class Price;

class PlanetCreator : public eng::ComponentOf<PlanetCreator> {
  public:
    static constexpr const char* kTypeName = "PlanetCreator";
    using BlockData = game::BlockData;

    // One entry per shell, first entry first.
    std::vector<LayerData> layerDatas;
    std::vector<ResourceParameters> resourceParameters;
    int32_t randomSeed = 1234;
    // Degrees added to the spin of every hexagonal / pentagonal block's model, so that the models'
    // corners meet the cells' corners.
    float defaultAngle = 0.0f;
    float defaultAnglePenta = 0.0f;
    // The first shell's node; the other shells are copies of it.
    eng::NodeRef layer0;
    // A request, looked at once per frame, to build the planet again.
    bool createNewPlanet = false;
    // The planet's scale on the universe map.
    float univerScale = 6.2f;

    PlanetCreator();

    void describe(eng::Fields& f) override;
    void start() override;
    void update() override;

    // Hands the level's price tag to the planet's victory sequence.
    void SetPrice(Price& price);

    // Builds the planet in one go.
    void CreatePlanet();
    // The same build in steps: BeginPlanet() once, then BuildStep() until it returns true. Each step lays
    // or completes a few blocks (or makes a layout the first time one is asked for).
    void BeginPlanet();
    bool BuildStep();
    void CreateLayerFromData(int index);
    void CreateLayer(const std::vector<BlockData>& blockData, float sizeScale, float blockScale,
                     float pentaScale, const eng::TemplateRef& hexaObject,
                     const eng::TemplateRef& pentaObject, eng::Node& layer);

    // One BlockData per cell of a layout text, in table order. Throws LayoutParseError.
    static std::vector<BlockData> StrToCoordinates(std::string_view str);
    // The spin, in degrees, that takes the block's local +x onto the corner offset `p`, reduced modulo
    // the cell's symmetry angle (72° for a pentagon, 60° for a hexagon); below 0.1° it is 0.
    static float GetAngle(const eng::Vec3& p, bool penta, const eng::Quat& toCenter);
    // The layout text of `pattern`; class1x1 for a value outside the table.
    std::string_view GetPattern(Pattern pattern) const;

    // One node per shell, in layerDatas order, once a build has run.
    const std::vector<eng::NodeRef>& layers() const { return layers_; }
    // The blocks the shells hold now.
    size_t blockCount() const;

  private:
    // Where a stepped build stands: within shell `shell`, one of these stages.
    enum class Stage { Layout, Clear, Blocks, Finish, Components, Culling, Done };
    struct Build {
        Stage stage = Stage::Done;
        size_t shell = 0;
        bool cellsMade = false;
        size_t next = 0;  // the next cell or the next pending block of the stage
        const std::vector<BlockData>* cells = nullptr;
        std::vector<eng::Node*> pentagons;
        // The blocks of each shell, in layerDatas order.
        std::vector<std::vector<eng::Node*>> shells;
    };

    void layoutStep();
    const LayerData& shellData(size_t shell) const;
    std::shared_ptr<eng::Node> placeBlock(const BlockData& cell, float sizeScale, float blockScale,
                                          float pentaScale, const eng::TemplateRef& hexaObject,
                                          const eng::TemplateRef& pentaObject, eng::Node& layer,
                                          std::vector<eng::Node*>& pentagons);
    void clearLayer(eng::Node& layer, size_t blocks);
    void blocksStep();
    void componentsStep();
    void nextShell();
    void finishPlanet();
    eng::Node* shellNode(size_t index) const { return layers_[index].get(); }
    void makeLayerNodes();
    void turnLayer(size_t index);
    void scheduleResources();
    // The blocks of each shell, in layerDatas order.
    void watchForCulling(const std::vector<std::vector<eng::Node*>>& shells);
    const std::vector<BlockData>& parsedLayout(Pattern pattern) const;
    // The built-in layout of `pattern`; class1x1 for a value outside the table.
    static std::string_view layoutName(Pattern pattern);
    void scaleByNearestPentagon(eng::Node& layer, const std::vector<BlockData>& blockData,
                                const std::vector<eng::Node*>& pentagons);

    eng::Ref<ResourceCreator> resourceCreator_;
    std::vector<eng::NodeRef> layers_;
    // The blocks of the shell in progress, whose components are not all created yet.
    std::vector<std::shared_ptr<eng::Node>> pendingBlocks_;
    Build build_;
};

}  // namespace game
