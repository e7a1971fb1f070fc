#pragma once
// What the fuzz targets share: scratch folders that live as long as the process, a quiet log, and a
// loud stop for a broken property (libFuzzer keeps the input that caused it).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

// A fresh folder under the system's temporary folder, removed when the process exits.
std::string scratchFolder(const char* name);
// Removes everything inside `folder`, keeping the folder.
void emptyFolder(const std::string& folder);
// Writes `text` to `path`, creating the folders on the way; aborts when it cannot.
void writeFile(const std::string& path, std::string_view text);

// A content folder whose every entry but `scenes` and `templates` links to the game's content, and
// whose `templates` links each of the game's template folders, so input written to `scenes/`,
// `templates/fuzz/` or `fuzz/` can use the real templates, textures and markup. Writing anywhere else
// in it would write into the game's content.
std::string contentFolderOverGameContent(const char* name);

// Keeps the log's captured lines from piling up over millions of runs.
void quietLog();

// Prints `what` and aborts: a property the loader promises does not hold for this input.
[[noreturn]] void broken(const std::string& what);

inline std::string_view textOf(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz
