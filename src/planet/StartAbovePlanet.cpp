/*
 * Finds the largest shell radius of the loader's current planet and, on creation, moves the chosen
 * node that far plus `height` along local y.
 */
#include "planet/StartAbovePlanet.h"

#include <algorithm>

#include "engine/platform/Log.h"
#include "engine/scene/Node.h"
#include "planet/LevelLoader.h"
#include "planet/PlanetCreator.h"

namespace game {

float StartAbovePlanet::planetRadiusOf(const eng::NodeRef& levelLoader) {
    LevelLoader* loader = levelLoader ? levelLoader->getComponent<LevelLoader>() : nullptr;
    PlanetCreator* planet = loader ? loader->currentPlanet() : nullptr;
    if (!planet)
        return 0.0f;
    // Shells may come in any order: scales 3 and 5 under a world scale of 2 give 10.
    float radius = 0.0f;
    for (const LayerData& layer : planet->layerDatas)
        radius = std::max(radius, layer.surfaceScale);
    return radius * planet->node().lossyScale().y;
}

void StartAbovePlanet::created() {
    float radius = planetRadius();
    if (radius <= 0.0f) {
        eng::Log::error("StartAbovePlanet: no level planet to stand over");
        return;
    }
    eng::Node& placed = target ? *target : node();
    eng::Vec3 local = placed.localPosition();
    // Local y counts from the parent's origin, so x and z stay as the scene set them.
    placed.setLocalPosition({local.x, radius + height, local.z});
}

}  // namespace game
