#include "planet/PlanetCreator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "camera/victory/Planet.h"
#include "core/Util.h"
#include "engine/math/Random.h"
#include "engine/platform/Log.h"
#include "engine/scene/JsonFields.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "mining/Block.h"
#include "planet/BlockCulling.h"
#include "planet/CellLayouts.h"
#include "planet/LayoutTable.h"
#include "planet/ResourceCreator.h"
#include "shop/Price.h"

namespace game {
namespace {

constexpr float kResourceDelay = 0.1f;
// A step of the build lays, or completes, this many blocks: a few milliseconds on a slow phone.
constexpr size_t kBlocksPerStep = 24;
constexpr float kRadiansToDegrees = 57.29578f;
constexpr float kSmallestSpin = 0.1f;
// A pentagon's model ends at 0.8 of its size; hexagons grow towards 1 with their distance from the
// nearest pentagon, where the layouts' cells are larger.
constexpr float kNearPentagonScale = 0.8f;

// The distance from `block` to the nearest of the pentagons' world positions; false when there are none.
bool nearestPentagon(const eng::Node& block, const std::vector<eng::Vec3>& pentagons, float& distance) {
    distance = std::numeric_limits<float>::infinity();
    const eng::Vec3 position = block.position();
    for (const eng::Vec3& pentagon : pentagons)
        distance = std::min(distance, glm::distance(position, pentagon));
    return !pentagons.empty();
}

}  // namespace

PlanetCreator::PlanetCreator() = default;

void PlanetCreator::describe(eng::Fields& f) {
    f.field("layerDatas", layerDatas);
    f.field("resourceParameters", resourceParameters);
    f.field("randomSeed", randomSeed);
    f.field("defaultAngle", defaultAngle);
    f.field("defaultAnglePenta", defaultAnglePenta);
    f.field("layer0", layer0);
    f.field("createNewPlanet", createNewPlanet);
    f.field("univerScale", univerScale);
}

void PlanetCreator::start() {
    if (eng::Node* hub = scene().find("Hub"))
        resourceCreator_.assignFrom(*hub);
    BeginPlanet();
    continueStartInSteps([this] { return BuildStep(); });
}

size_t PlanetCreator::blockCount() const {
    size_t blocks = 0;
    for (const eng::NodeRef& layer : layers_)
        blocks += layer ? layer->childCount() : 0;
    return blocks;
}

void PlanetCreator::update() {
    if (!createNewPlanet)
        return;
    createNewPlanet = false;
    CreatePlanet();
}

void PlanetCreator::SetPrice(Price& price) {
    Planet* planet = getComponent<Planet>();
    if (!planet)
        throw eng::ContentError("PlanetCreator on " + node().name() +
                                " has no Planet beside it for its price tag");
    planet->SetPrice(price);
}

void PlanetCreator::CreatePlanet() {
    BeginPlanet();
    while (!BuildStep()) {
    }
}

// The blocks' spins come from the game's stream, unseeded here: each game seed gives the same planet
// another look. Only the resource placer seeds the generator, with the planet's own seed, so the piles of
// a planet lie where its designers saw them. The steps draw from the stream in the order of one build in
// one go, and nothing else runs between them, so a seed builds the same planet either way.
// Each shell is finished before the next is laid: turned to its final pose, then its blocks' components
// are created, so that renderers and physics shapes are made once, where they stay, and while the shell's
// freshly made nodes are still in the processor's cache (a planet's blocks outgrow it). A shell's build
// reads only its own node, so the result is the same as turning them all at the end.
void PlanetCreator::BeginPlanet() {
    if (!layer0)
        throw eng::ContentError("PlanetCreator on " + node().name() +
                                " has no layer0 to build its shells in");
    makeLayerNodes();
    pendingBlocks_.clear();
    build_ = Build{};
    build_.shells.resize(layers_.size());
    build_.stage = Stage::Layout;
}

bool PlanetCreator::BuildStep() {
    // A shell whose node went while it was being laid is left as it is.
    const bool layingShell =
        build_.stage != Stage::Layout && build_.stage != Stage::Culling && build_.stage != Stage::Done;
    if (layingShell && !shellNode(build_.shell))
        nextShell();
    switch (build_.stage) {
        case Stage::Layout:
            layoutStep();
            break;
        case Stage::Clear:
            clearLayer(*shellNode(build_.shell), build_.cells->size());
            build_.stage = Stage::Blocks;
            break;
        case Stage::Blocks:
            blocksStep();
            break;
        case Stage::Finish:
            scaleByNearestPentagon(*shellNode(build_.shell), *build_.cells, build_.pentagons);
            turnLayer(build_.shell);
            for (const auto& block : pendingBlocks_)
                build_.shells[build_.shell].push_back(block.get());
            build_.stage = Stage::Components;
            break;
        case Stage::Components:
            componentsStep();
            break;
        case Stage::Culling:
            finishPlanet();
            break;
        case Stage::Done:
            break;
    }
    return build_.stage == Stage::Done;
}

// A layout is made the first time a planet asks for it, and its cells made blocks' data the first time
// after that: a step each.
void PlanetCreator::layoutStep() {
    if (build_.shell >= std::min(layers_.size(), layerDatas.size())) {
        build_.stage = Stage::Culling;
        return;
    }
    if (!shellNode(build_.shell)) {
        nextShell();
        return;
    }
    const LayerData& data = shellData(build_.shell);
    if (!build_.cellsMade) {
        CellLayouts::cells(layoutName(data.pattern));
        build_.cellsMade = true;
        return;
    }
    build_.cells = &parsedLayout(data.pattern);
    build_.stage = Stage::Clear;
}

// The shell's entry, with both of its block templates; a shell without one is a content fault.
const LayerData& PlanetCreator::shellData(size_t shell) const {
    const LayerData& data = layerDatas.at(shell);
    if (!data.hexa || !data.penta)
        throw eng::ContentError("PlanetCreator on " + node().name() + ": shell " + std::to_string(shell) +
                                " lacks its hexa or penta block template");
    return data;
}

void PlanetCreator::blocksStep() {
    const LayerData& data = layerDatas[build_.shell];
    eng::Node& layer = *shellNode(build_.shell);
    const std::vector<BlockData>& cells = *build_.cells;
    const size_t end = std::min(cells.size(), build_.next + kBlocksPerStep);
    for (; build_.next < end; ++build_.next)
        pendingBlocks_.push_back(placeBlock(cells[build_.next], data.surfaceScale, data.blockScale,
                                            data.pentaScale, data.hexa, data.penta, layer, build_.pentagons));
    if (build_.next == cells.size()) {
        build_.next = 0;
        build_.stage = Stage::Finish;
    }
}

void PlanetCreator::componentsStep() {
    const size_t end = std::min(pendingBlocks_.size(), build_.next + kBlocksPerStep);
    for (; build_.next < end; ++build_.next)
        scene().createComponents(*pendingBlocks_[build_.next]);
    if (build_.next == pendingBlocks_.size())
        nextShell();
}

void PlanetCreator::nextShell() {
    pendingBlocks_.clear();
    const size_t shell = build_.shell + 1;
    auto shells = std::move(build_.shells);
    build_ = Build{};
    build_.shells = std::move(shells);
    build_.shell = shell;
    build_.stage = Stage::Layout;
}

void PlanetCreator::finishPlanet() {
    watchForCulling(build_.shells);
    build_ = Build{};
    scheduleResources();
}

// The renderer leaves out what the finished shells hide; see BlockCulling.
void PlanetCreator::watchForCulling(const std::vector<std::vector<eng::Node*>>& shells) {
    eng::Node* core = nullptr;
    for (const auto& child : node().children())
        if (Block* block = child->getComponent<Block>(); block && block->isCore)
            core = child.get();
    BlockCulling* culling = getComponent<BlockCulling>();
    if (!culling)
        culling = &node().addComponent<BlockCulling>();
    culling->watch(shells, core);
}

void PlanetCreator::makeLayerNodes() {
    // Every later shell copies layer0 as it is now, before this build has touched it.
    eng::Node& first = *layer0;
    std::vector<std::shared_ptr<eng::Node>> copies;
    for (size_t index = 1; index < layerDatas.size(); ++index)
        copies.push_back(scene().instantiate(first, first.parent()));
    layers_.clear();
    layers_.push_back(layer0.lock());
    for (auto& copy : copies)
        layers_.push_back(copy);
}

void PlanetCreator::CreateLayerFromData(int index) {
    eng::Node* layer =
        index >= 0 && index < static_cast<int>(layers_.size()) ? layers_[index].get() : nullptr;
    if (!layer)
        return;
    const LayerData& data = shellData(static_cast<size_t>(index));
    CreateLayer(parsedLayout(data.pattern), data.surfaceScale, data.blockScale, data.pentaScale, data.hexa,
                data.penta, *layer);
}

void PlanetCreator::CreateLayer(const std::vector<BlockData>& blockData, float sizeScale, float blockScale,
                                float pentaScale, const eng::TemplateRef& hexaObject,
                                const eng::TemplateRef& pentaObject, eng::Node& layer) {
    clearLayer(layer, blockData.size());
    std::vector<std::shared_ptr<eng::Node>> fresh;
    fresh.reserve(blockData.size());
    std::vector<eng::Node*> pentagons;
    for (const BlockData& cell : blockData)
        fresh.push_back(
            placeBlock(cell, sizeScale, blockScale, pentaScale, hexaObject, pentaObject, layer, pentagons));
    scaleByNearestPentagon(layer, blockData, pentagons);
    for (const auto& block : fresh)
        scene().createComponents(*block);
}

// Removal waits for the end of the frame, so the old blocks are still children below and are scaled with
// the new ones.
void PlanetCreator::clearLayer(eng::Node& layer, size_t blocks) {
    for (const auto& child : layer.children())
        scene().remove(*child);
    layer.reserveChildren(blocks);
}

// Each block is posed, spun and scaled before its components are created, so that its renderers and
// physics shapes start where the block stays instead of all at the template's pose.
std::shared_ptr<eng::Node> PlanetCreator::placeBlock(const BlockData& cell, float sizeScale, float blockScale,
                                                     float pentaScale, const eng::TemplateRef& hexaObject,
                                                     const eng::TemplateRef& pentaObject, eng::Node& layer,
                                                     std::vector<eng::Node*>& pentagons) {
    const eng::TemplateRef& source = cell.isPenta ? pentaObject : hexaObject;
    eng::Vec3 position = cell.position * sizeScale;
    eng::Quat outwards = eng::lookRotation(position, eng::kUp);
    std::shared_ptr<eng::Node> block =
        scene().instantiate(source, position, outwards, &layer, eng::Creation::Later);
    if (Block* component = block->getComponent<Block>())
        component->isPenta = cell.isPenta;
    if (cell.isPenta)
        pentagons.push_back(block.get());

    int turn = eng::Random::shared().range(0, cell.isPenta ? 5 : 6);
    float angle = GetAngle(cell.topleftPoint - cell.position, cell.isPenta, outwards);
    float spin = angle + (cell.isPenta ? defaultAnglePenta + 72.0f * static_cast<float>(turn)
                                       : defaultAngle + 60.0f * static_cast<float>(turn));

    eng::Node* model = block->child(0);
    eng::Node* second = block->child(1);
    if (!model || !second)
        throw eng::ContentError("Block template " + source.name() +
                                " needs two children (the model and its companion)");
    eng::Quat spinRotation = eng::euler(0.0f, 0.0f, spin);
    model->setLocalRotation(spinRotation);
    model->setLocalScale(model->localScale() * (cell.isPenta ? pentaScale : blockScale));
    second->setLocalRotation(spinRotation);
    second->setLocalScale(model->localScale());
    return block;
}

void PlanetCreator::scaleByNearestPentagon(eng::Node& layer, const std::vector<BlockData>& blockData,
                                           const std::vector<eng::Node*>& pentagons) {
    // The normaliser measures from the pentagons' placed positions to the cells' unscaled centres.
    std::vector<eng::Vec3> placed;
    placed.reserve(pentagons.size());
    for (eng::Node* pentagon : pentagons)
        placed.push_back(pentagon->position());
    float normaliser = 0.0f;
    for (const eng::Vec3& at : placed)
        for (const BlockData& cell : blockData)
            normaliser = std::max(normaliser, glm::distance(cell.position, at));
    const float growth = 1.0f - kNearPentagonScale;
    for (const auto& child : layer.children()) {
        float distance = 0.0f;
        if (!nearestPentagon(*child, placed, distance)) {
            eng::Log::error("No pentagon found");
            continue;
        }
        if (eng::Node* model = child->child(0))
            model->setLocalScale(model->localScale() * (kNearPentagonScale + growth * distance / normaliser));
    }
}

void PlanetCreator::turnLayer(size_t index) {
    if (eng::Node* layer = layers_[index].get())
        layer->setLocalRotation(layer->localRotation() * eng::euler(layerDatas[index].rotation));
}

void PlanetCreator::scheduleResources() {
    startRoutine(Util::Schedule(
        [this] {
            ResourceCreator* creator = resourceCreator_.get();
            if (!creator) {
                eng::Log::error("No ResourceCreator on the scene node Hub: the planet gets no resources");
                return;
            }
            creator->Create(resourceParameters, randomSeed);
        },
        kResourceDelay));
}

const std::vector<PlanetCreator::BlockData>& PlanetCreator::parsedLayout(Pattern pattern) const {
    // The layouts are constants, so each is made blocks' data once per run (as its table text would read).
    static std::map<std::string_view, std::vector<BlockData>> parsed;
    std::string_view name = layoutName(pattern);
    auto found = parsed.find(name);
    if (found == parsed.end())
        found = parsed.emplace(name, blockDataOf(CellLayouts::cells(name))).first;
    return found->second;
}

std::vector<PlanetCreator::BlockData> PlanetCreator::StrToCoordinates(std::string_view str) {
    return game::StrToCoordinates(str);
}

float PlanetCreator::GetAngle(const eng::Vec3& p, bool penta, const eng::Quat& toCenter) {
    eng::Vec3 local = glm::inverse(toCenter) * p;
    float angle = std::atan2(local.y, local.x) * kRadiansToDegrees;
    angle = std::fmod(angle, penta ? 72.0f : 60.0f);
    return std::abs(angle) < kSmallestSpin ? 0.0f : angle;
}

std::string_view PlanetCreator::GetPattern(Pattern pattern) const {
    return layoutTable(layoutName(pattern));
}

std::string_view PlanetCreator::layoutName(Pattern pattern) {
    switch (pattern) {
        case Pattern::Two:
            return "class2x1";
        case Pattern::Three:
            return "class1x2";
        case Pattern::Four:
            return "class1x3";
        case Pattern::Five:
            return "class2x2";
        case Pattern::Six:
            return "class2x3";
        case Pattern::One:
            break;
    }
    return "class1x1";
}

}  // namespace game
