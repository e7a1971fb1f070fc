/*
 * Looks for the content folder relative to the running program, not to the current directory; "./"
 * stands in when SDL knows no base path.
 */
#include "engine/platform/ContentFolder.h"

#include <SDL.h>

#include <filesystem>

namespace eng {

std::string programFolder() {
    char* base = SDL_GetBasePath();
    if (!base)
        return "./";
    std::string folder = base;
    SDL_free(base);
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

std::string defaultContentFolder() {
    const std::string base = programFolder();
    for (const std::string& candidate : {base + "content", base + "../content"}) {
        // With an error_code a failed check reads as false and throws nothing.
        std::error_code ec;
        if (std::filesystem::is_directory(candidate, ec))
            return candidate;
    }
    return base + "content";
}

}  // namespace eng
