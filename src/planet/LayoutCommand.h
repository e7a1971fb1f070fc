#pragma once
// `corebreaker layout NAME`: prints a built-in cell layout in its table text format.

#include <ostream>
#include <string_view>

namespace game {

// The process exit code: 0 when printed, 2 (and one line on `err`) for an unknown name.
int printLayoutCommand(std::string_view name, std::ostream& out, std::ostream& err);

}  // namespace game
