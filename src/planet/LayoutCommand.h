#pragma once
// `corebreaker layout NAME`: prints a built-in cell layout in its table text format.

#include <string>
#include <string_view>

namespace game {

// What the command prints on standard output and on standard error, and the process exit code: 0 with
// the table, 2 (and one line on `err`) for an unknown name. The text comes back rather than going to a
// stream, so the program needs no iostreams (they would grow the browser's download by their locales).
struct LayoutCommandOutput {
    int exitCode = 0;
    std::string out;
    std::string err;
};
LayoutCommandOutput runLayoutCommand(std::string_view name);

}  // namespace game
