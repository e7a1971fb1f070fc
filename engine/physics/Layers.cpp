/*
 * Resolves layer names by exact, case-sensitive linear search and folds the resulting indices into
 * one bitmask.
 */
#include "engine/physics/Layers.h"

#include <string>

#include "engine/platform/Log.h"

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
        // A shift by -1 would be undefined, so misses never reach it; "Target" and "Button" give 2
        // | 8 = 10.
        if (index < 0)
            Log::error("unknown physics layer \"" + std::string(name) + "\"");
        else
            mask |= LayerMask{1} << index;
    }
    return mask;
}

}  // namespace eng
