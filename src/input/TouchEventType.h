#pragma once
#include <cstdint>

namespace game {

// The three moments of a followed touch that the touch hub reports.
enum class TouchEventType : std::int32_t { Began = 0, Move = 1, End = 2 };

}  // namespace game
