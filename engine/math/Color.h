#pragma once
// Colours written as text: "#rgb", "#rgba", "#rrggbb" or "#rrggbbaa" (alpha defaults to opaque).

#include <optional>
#include <string_view>

#include "engine/math/Math.h"

namespace eng {

std::optional<Vec4> parseHexColor(std::string_view text);

}  // namespace eng
