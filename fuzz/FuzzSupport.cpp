/*
 * Gives the fuzz targets folders on disk for their inputs and one way to stop on a fault.
 * scratchFolder is the base: its first call clears what ended processes left behind, and each
 * folder it makes is listed for removal at exit. The content folder is built on top of it from
 * symlinks. broken aborts, which skips the exit handlers, so the folders of such a run stay until
 * a later run clears them.
 */
#include "FuzzSupport.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

#include <sys/types.h>
#include <unistd.h>

#include "engine/platform/Log.h"

namespace fuzz {

namespace fs = std::filesystem;

namespace {

std::vector<std::string>& foldersToRemove() {
    static std::vector<std::string> folders;
    return folders;
}

void removeScratchFolders() {
    for (const std::string& folder : foldersToRemove()) {
        // With an error code remove_all reports a failure instead of throwing; an exception
        // leaving an exit handler would terminate the process.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
}

// Saves are synced to disk, which on a real disk holds every run up by milliseconds; memory-backed
// /dev/shm, where there is one, makes the sync free.
fs::path scratchParent() {
    std::error_code error;
    if (fs::is_directory("/dev/shm", error) && access("/dev/shm", W_OK) == 0)
        return "/dev/shm";
    return fs::temp_directory_path();
}

constexpr std::string_view kScratchPrefix = "corebreaker-fuzz-";

// A run that finds a fault aborts, so its folders outlive it; each folder's name carries the id of its
// process, and the next run removes those whose process is gone.
void removeFoldersOfEndedRuns(const fs::path& parent) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(parent, error)) {
        std::string folder = entry.path().filename().string();
        if (!folder.starts_with(kScratchPrefix))
            continue;
        // strtol stops at the first character that is no digit, so "4321-content-Ab12Cd" after the
        // prefix gives 4321. Without digits it gives 0, and the folder is left alone.
        long pid = std::strtol(folder.c_str() + kScratchPrefix.size(), nullptr, 10);
        // Signal 0 sends nothing and only asks whether the process exists. ESRCH means it does
        // not; a refusal for lack of permission means it is alive, so its folder stays.
        if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            fs::remove_all(entry.path(), error);
    }
}

}  // namespace

std::string scratchFolder(const char* name) {
    const fs::path parent = scratchParent();
    if (foldersToRemove().empty())
        removeFoldersOfEndedRuns(parent);
    std::string pattern =
        parent / (std::string(kScratchPrefix) + std::to_string(getpid()) + "-" + name + "-XXXXXX");
    // mkdtemp overwrites the six X characters in place, so `pattern` holds the real folder name
    // afterwards.
    if (!mkdtemp(pattern.data()))
        broken("cannot make a scratch folder " + pattern);
    // Registers the handler once, for the first folder. The list already exists by now, so at exit
    // the handler runs before the list is destroyed.
    if (foldersToRemove().empty())
        std::atexit(removeScratchFolders);
    foldersToRemove().push_back(pattern);
    return pattern;
}

void emptyFolder(const std::string& folder) {
    for (const auto& entry : fs::directory_iterator(folder))
        fs::remove_all(entry.path());
}

void writeFile(const std::string& path, std::string_view text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out)
        broken("cannot write " + path);
}

std::string contentFolderOverGameContent(const char* name) {
    const fs::path game = COREBREAKER_CONTENT_DIR;
    const fs::path content = scratchFolder(name);
    for (const auto& entry : fs::directory_iterator(game)) {
        std::string entryName = entry.path().filename().string();
        // These two must be real folders, since a file written through a link would land in the
        // game's content.
        if (entryName != "scenes" && entryName != "templates")
            fs::create_directory_symlink(entry.path(), content / entryName);
    }
    fs::create_directories(content / "scenes");
    fs::create_directories(content / "templates");
    for (const auto& entry : fs::directory_iterator(game / "templates"))
        fs::create_symlink(entry.path(), content / "templates" / entry.path().filename());
    return content.string();
}

void quietLog() {
    eng::Log::setEcho(false);
    eng::Log::clear();
}

void broken(const std::string& what) {
    std::fprintf(stderr, "fuzz: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

}  // namespace fuzz
