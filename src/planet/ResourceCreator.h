#pragma once
// The resource placer, on the scene node "Hub": hides piles of resources in a freshly built planet.
// Every draw comes from the shared generator seeded by the planet, so a planet and its seed always
// give the same blocks.

#include <cstdint>
#include <vector>

#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "planet/ResourceParameters.h"
#include "planet/ResourcesData.h"

namespace game {

class Block;

class ResourceCreator : public eng::ComponentOf<ResourceCreator> {
  public:
    static constexpr const char* kTypeName = "ResourceCreator";

    // One template per kind of resource.
    std::vector<ResourcesData> resources;

    void describe(eng::Fields& f) override;

    // Places every pile of a planet: seeds the shared generator, then for each entry in order makes
    // `piles` piles of `pileSize` at `depth` from the centre.
    void Create(const std::vector<ResourceParameters>& resourceParameters, int32_t initialSeed);
    // A point drawn uniformly on the sphere of `radius` around the planet's centre.
    eng::Vec3 RandomizePilePosition(float radius);
    // Puts up to `amount` resources of `type` into the blocks within amount × 0.2 of `center`.
    void PlaceResourcePile(const eng::Vec3& center, ResourceType type, int32_t amount);
    // The first entry of `resources` for `type`; nullptr when there is none.
    const ResourcesData* GetResoucreData(ResourceType type) const;

  private:
    static constexpr float kPileRadiusPerResource = 0.2f;
    static constexpr float kPentagonResourceScale = 0.7f;

    void putResourceInto(Block& block, const ResourcesData& data);
};

}  // namespace game
