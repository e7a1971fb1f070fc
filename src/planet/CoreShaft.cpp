/*
 * Finds the blocks between a spot on the surface and the core by querying the physics world.
 * blocksToRemove() starts with what touches a capsule along the spot's direction, then follows
 * each listed block's cover rays outwards until nothing new turns up. coreTop() sets where the
 * capsule ends, so it runs before the overlap query. The planet's centre is taken to be the world
 * origin throughout.
 */
#include "planet/CoreShaft.h"

#include <algorithm>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "mining/Block.h"

namespace game {

namespace {

// Farther out than the surface of any planet.
constexpr float kBeyondThePlanet = 50.0f;
// A ray that starts inside a shape does not find it, so a ray resumed just past a hit goes on through.
constexpr float kPastTheHit = 1e-4f;
// Bounds every ray walk, so a ray that keeps finding shapes still ends.
constexpr int kMostHitsOnARay = 64;

const eng::LayerMask& targets() {
    static const eng::LayerMask mask = eng::layerMask({"Target"});
    return mask;
}

bool listed(const std::vector<Block*>& blocks, const Block* block) {
    return std::find(blocks.begin(), blocks.end(), block) != blocks.end();
}

}  // namespace

std::vector<Block*> CoreShaft::blocksToRemove(eng::Scene& scene, const eng::Vec3& direction,
                                              float shaftRadius) {
    // A zero vector has no direction, and normalizing it would give NaN.
    if (glm::length(direction) <= 0.0f)
        return {};
    std::vector<Block*> blocks = shaftBlocks(scene, glm::normalize(direction), shaftRadius);
    // Grows while it is walked: what covers a listed block is listed, and may itself be covered.
    for (size_t i = 0; i < blocks.size(); ++i) {
        // The pointer is copied out and the loop runs by index because addBlocksOnRay() may grow
        // the vector and move its elements.
        Block* block = blocks[i];
        eng::Vec3 out = block->node().forward();
        for (const eng::NodeRef& point : block->rayPoints)
            if (eng::Node* origin = point.get())
                addBlocksOnRay(scene, origin->position(), out, blocks);
    }
    return blocks;
}

float CoreShaft::coreTop(eng::Scene& scene, const eng::Vec3& up) {
    auto& physics = scene.service<eng::PhysicsWorld>();
    eng::Vec3 from = up * kBeyondThePlanet;
    for (int hits = 0; hits < kMostHitsOnARay; ++hits) {
        auto hit = physics.raycast(from, -up, kBeyondThePlanet, targets());
        if (!hit)
            return 0.0f;
        Block* block = Block::ofShape(*hit->collider);
        // Other blocks and shapes without a block are passed through.
        if (block && block->isCore)
            return glm::dot(hit->point, up);
        from = hit->point - up * kPastTheHit;
    }
    return 0.0f;
}

std::vector<Block*> CoreShaft::shaftBlocks(eng::Scene& scene, const eng::Vec3& up, float shaftRadius) {
    // The radius is added because the capsule's round end reaches that far below this point. With
    // the core top at 1.0 and a radius of 0.24 the point lies at 1.44 and the shaft ends at 1.2.
    eng::Vec3 lowest = up * (coreTop(scene, up) + kDigReach + shaftRadius);
    auto shapes = scene.service<eng::PhysicsWorld>().overlapCapsule(lowest, up * kBeyondThePlanet,
                                                                    shaftRadius, targets());
    std::vector<Block*> blocks;
    for (eng::Collider* shape : shapes) {
        Block* block = Block::ofShape(*shape);
        if (block && !block->isCore && !listed(blocks, block))
            blocks.push_back(block);
    }
    // Farthest from the centre first, which is the order of digging.
    std::sort(blocks.begin(), blocks.end(), [](const Block* a, const Block* b) {
        return glm::length(a->node().position()) > glm::length(b->node().position());
    });
    return blocks;
}

void CoreShaft::addBlocksOnRay(eng::Scene& scene, const eng::Vec3& origin, const eng::Vec3& direction,
                               std::vector<Block*>& listedBlocks) {
    auto& physics = scene.service<eng::PhysicsWorld>();
    eng::Vec3 from = origin;
    for (int hits = 0; hits < kMostHitsOnARay; ++hits) {
        auto hit = physics.raycast(from, direction, Block::kRayLength, targets());
        if (!hit)
            return;
        Block* block = Block::ofShape(*hit->collider);
        // Skipping listed blocks is also what ends the loop in blocksToRemove() when blocks cover
        // one another.
        if (block && !block->isCore && !listed(listedBlocks, block))
            listedBlocks.push_back(block);
        from = hit->point + direction * kPastTheHit;
    }
}

}  // namespace game
