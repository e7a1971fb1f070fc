#pragma once
// The named physics layers. A collider sits on one layer; a query takes a mask of the layers it looks at.

#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string_view>

namespace eng {

using LayerMask = uint32_t;

inline constexpr LayerMask kAllLayers = ~LayerMask{0};

// The layer names by index: "Default", "Target", "Player", "Button".
inline constexpr std::string_view kLayerNames[] = {"Default", "Target", "Player", "Button"};
inline constexpr int kLayerCount = static_cast<int>(std::size(kLayerNames));

// Index of the layer called `name`; -1 when there is none.
int layerIndex(std::string_view name);

// The mask of the named layers. The names come from code: an unknown one throws std::logic_error.
LayerMask layerMask(std::initializer_list<std::string_view> names);

}  // namespace eng
