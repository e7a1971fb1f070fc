#include "planet/ResourceCreator.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/Util.h"
#include "engine/math/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Log.h"
#include "engine/scene/JsonFields.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "mining/Block.h"
#include "planet/Resource.h"

namespace game {
namespace {

std::string describePoint(const eng::Vec3& p) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
    return text;
}

// The sibling indices from the top of the scene down to `node`: sorting by them puts nodes in the order
// of the scene tree.
std::vector<int> treeOrder(const eng::Node& node) {
    std::vector<int> order;
    for (const eng::Node* at = &node; at; at = at->parent())
        order.push_back(at->siblingIndex());
    std::reverse(order.begin(), order.end());
    return order;
}

// The collision world reports overlaps in the order of its broadphase tree, which may differ between two
// builds of the same planet; the tree order of the scene does not.
void sortInTreeOrder(std::vector<eng::Collider*>& shapes) {
    std::vector<std::pair<std::vector<int>, eng::Collider*>> keyed;
    keyed.reserve(shapes.size());
    for (eng::Collider* shape : shapes)
        keyed.emplace_back(treeOrder(shape->node()), shape);
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < shapes.size(); ++i)
        shapes[i] = keyed[i].second;
}

}  // namespace

void ResourceCreator::describe(eng::Fields& f) {
    f.field("resources", resources);
}

void ResourceCreator::Create(const std::vector<ResourceParameters>& resourceParameters, int32_t initialSeed) {
    eng::Random::shared().seed(static_cast<uint32_t>(initialSeed));
    for (const ResourceParameters& parameters : resourceParameters) {
        for (int32_t pile = 0; pile < parameters.piles; ++pile) {
            eng::Vec3 center = RandomizePilePosition(parameters.depth);
            PlaceResourcePile(center, parameters.type, parameters.pileSize);
        }
    }
}

eng::Vec3 ResourceCreator::RandomizePilePosition(float radius) {
    return radius * eng::Random::shared().onUnitSphere();
}

void ResourceCreator::PlaceResourcePile(const eng::Vec3& center, ResourceType type, int32_t amount) {
    const ResourcesData* data = GetResoucreData(type);
    std::vector<eng::Collider*> shapes = scene().service<eng::PhysicsWorld>().overlapSphere(
        center, static_cast<float>(amount) * kPileRadiusPerResource,
        eng::PhysicsWorld::layerMask({"Target"}));
    if (shapes.empty()) {
        eng::Log::error("No blocks found in " + describePoint(center));
        return;
    }
    sortInTreeOrder(shapes);
    Util::SuffleInPlace(shapes);
    if (amount <= 0)
        return;

    // Exactly the first `amount` shapes are tried: a try on the core, on a block that already holds a
    // resource or on a block met twice is spent, so a pile never holds more than `amount`.
    for (size_t i = 0; i < shapes.size() && i < static_cast<size_t>(amount); ++i) {
        Block* block = Block::ofShape(*shapes[i]);
        if (!block || block->resource || block->isCore)
            continue;
        if (!data || !data->resourceTemplate) {
            eng::Log::error(std::string("No resource template for ") + resourceTypeName(type));
            return;
        }
        putResourceInto(*block, *data);
    }
}

const ResourcesData* ResourceCreator::GetResoucreData(ResourceType type) const {
    for (const ResourcesData& data : resources) {
        if (data.type == type)
            return &data;
    }
    return nullptr;
}

void ResourceCreator::putResourceInto(Block& block, const ResourcesData& data) {
    eng::Node& blockNode = block.node();
    eng::Node* anchor = blockNode.child(0);
    std::shared_ptr<eng::Node> clone = anchor ? scene().instantiate(data.resourceTemplate, anchor->position(),
                                                                    anchor->rotation(), &blockNode)
                                              : scene().instantiate(data.resourceTemplate);
    std::shared_ptr<Resource> resource = clone->getShared<Resource>();
    if (!resource)
        throw eng::ContentError("Resource template " + data.resourceTemplate.name() + " has no Resource");
    if (!anchor)
        throw eng::ContentError("Block template of " + blockNode.name() + " has no child to hold a resource");
    float scale = block.isPenta ? kPentagonResourceScale : 1.0f;
    clone->setLocalScale(anchor->localScale() * scale);
    block.resource = resource;
}

}  // namespace game
