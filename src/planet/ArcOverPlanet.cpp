/*
 * Rescales the angle of the node's local rotation in place, so a second run would scale it again.
 */
#include "planet/ArcOverPlanet.h"

#include <cmath>

#include "engine/platform/Log.h"
#include "engine/scene/Node.h"
#include "planet/StartAbovePlanet.h"

namespace game {

void ArcOverPlanet::created() {
    float radius = StartAbovePlanet::planetRadiusOf(levelLoader);
    if (radius <= 0.0f || referenceRadius <= 0.0f) {
        eng::Log::error("ArcOverPlanet: no level planet to measure the arc on");
        return;
    }
    eng::Quat turn = glm::normalize(node().localRotation());
    float angle = glm::angle(turn);
    // A near-zero turn has no dependable axis to rebuild from.
    if (angle < 1e-6f)
        return;
    // Angle times radius stays constant: 0.6 at reference 10 becomes 0.3 where radius plus height
    // is 20.
    float scaled = angle * referenceRadius / (radius + height);
    node().setLocalRotation(glm::angleAxis(scaled, glm::axis(turn)));
}

}  // namespace game
