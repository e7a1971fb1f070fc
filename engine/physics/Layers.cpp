/*
 * Looks layer names up by linear search in the name table, so a name's position there fixes its
 * bit in every mask.
 */
#include "engine/physics/Layers.h"

#include <stdexcept>
#include <string>

namespace eng {

int layerIndex(std::string_view name) {
    for (int i = 0; i < kLayerCount; ++i)
        if (kLayerNames[i] == name)
            return i;
    return -1;
}

LayerMask layerMask(std::initializer_list<std::string_view> names) {
    LayerMask mask = 0;
    for (std::string_view name : names) {
        int index = layerIndex(name);
        if (index < 0)
            throw std::logic_error("unknown physics layer \"" + std::string(name) + "\"");
        // "Default" and "Player" give 1 | 4 = 5; a repeated name changes nothing.
        mask |= LayerMask{1} << index;
    }
    return mask;
}

}  // namespace eng
