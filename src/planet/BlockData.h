#pragma once
// One parsed cell of a layout, in world coordinates (left-handed, y up): what the planet builder
// needs to place, turn and spin one block.

#include <vector>

#include <glm/glm.hpp>

namespace game {

struct BlockData {
    glm::vec3 position{0.0f};        // mean of the corners, just inside the unit sphere
    glm::vec3 topleftPoint{0.0f};    // the first corner, on the unit sphere
    bool isPenta = false;            // five corners
    std::vector<glm::vec3> corners;  // clockwise as seen from outside, first corner first
};

}  // namespace game
