/*
 * Stores game data as files and replaces each one whole. A write fills a temporary file, syncs it
 * and renames it over the target; syncFolder then makes renames and removals durable, while in a
 * browser persist copies the in-memory files to the page's storage. The file calls are static and
 * take paths as given, so only constructing an instance picks and creates the folder. They share a
 * flag for lost storage and counters split by a thread-local mark.
 */
#include "engine/platform/DataDirectory.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "engine/platform/BrowserPage.h"
#include "engine/platform/Log.h"

#ifdef __EMSCRIPTEN__
// Called by the page's storage when it could not take the files.
extern "C" EMSCRIPTEN_KEEPALIVE void corebreaker_saves_not_stored() {
    eng::Log::error("Game data could not be stored in the browser; it lasts for this visit only");
    eng::DataDirectory::setStorageLost(true);
}

// One sync at a time: a save made while one runs is carried by another right after it.
EM_JS(void, syncPersistentStorage, (), {
    if (Module.savesSyncing) {
        // A flag, not a count: three saves during one sync lead to a single further sync, which
        // carries them all.
        Module.savesSyncAgain = true;
        return;
    }
    Module.savesSyncing = true;
    const done = function(error) {
        if (error)
            Module._corebreaker_saves_not_stored();
        // savesSyncing stays true through the follow-up, so a call made meanwhile only sets the
        // flag again. The page hears onSavesStored once no sync is waiting, with the last one's
        // result.
        if (Module.savesSyncAgain) {
            Module.savesSyncAgain = false;
            FS.syncfs(false, done);
            return;
        }
        Module.savesSyncing = false;
        if (Module.onSavesStored)
            Module.onSavesStored(!error);
    };
    FS.syncfs(false, done);
});
#endif

namespace eng {

namespace fs = std::filesystem;

std::atomic<bool> DataDirectory::storageLost_{false};
std::atomic<long> DataDirectory::writerWrites_{0};
std::atomic<long> DataDirectory::writerSyncs_{0};
std::atomic<long> DataDirectory::otherWrites_{0};
std::atomic<long> DataDirectory::otherSyncs_{0};
// Every thread starts as "other" until it calls countAsWriterThread itself.
thread_local bool DataDirectory::onWriterThread_ = false;

// Relaxed order is enough, because the counters are tallies and no other data is published through
// them.
void DataDirectory::countWrite() {
    (onWriterThread_ ? writerWrites_ : otherWrites_).fetch_add(1, std::memory_order_relaxed);
}

// The attempt is counted even when fsync fails.
bool DataDirectory::syncAndCount(int fd) {
    (onWriterThread_ ? writerSyncs_ : otherSyncs_).fetch_add(1, std::memory_order_relaxed);
    return ::fsync(fd) == 0;
}

DataDirectory::DataDirectory(std::string path) : path_(path.empty() ? defaultPath() : std::move(path)) {
    // "saves//" becomes "saves", but a lone "/" stays, since stripping it would leave an empty
    // path.
    while (path_.size() > 1 && path_.back() == '/')
        path_.pop_back();
    std::error_code ignored;
    // The error code overload keeps a failed creation from throwing here.
    fs::create_directories(path_, ignored);
    if (!BrowserPage::persistentStorage()) {
        Log::error("The browser gives this page no storage: game data lasts for this visit only");
        setStorageLost(true);
    }
}

void DataDirectory::persist() {
#ifdef __EMSCRIPTEN__
    if (BrowserPage::persistentStorage())
        syncPersistentStorage();
#endif
}

std::string DataDirectory::defaultPath() {
#ifdef __EMSCRIPTEN__
    return BrowserPage::saveFolder();
#else
    // A variable that is set but empty counts as unset. With neither variable the folder is
    // relative to the working directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/corebreaker";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/corebreaker";
    return "corebreaker-data";
#endif
}

bool DataDirectory::fileExists(const std::string& file) {
    // With an error code, a path that cannot be examined gives false instead of an exception.
    std::error_code ec;
    return fs::is_regular_file(file, ec);
}

// Plain reads rather than a file stream: the streams would bring the standard library's locales into the
// browser's download for nothing.
std::optional<std::string> DataDirectory::readAllText(const std::string& file, size_t maxBytes) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string text;
    char buffer[16384];
    while (text.size() < maxBytes) {
        // With maxBytes 20000 and a full first read of 16384, the second asks for 3616 at most, so
        // the limit is never passed.
        size_t wanted = std::min(sizeof buffer, maxBytes - text.size());
        ssize_t got = ::read(fd, buffer, wanted);
        // A signal interrupted the read before any data came; the same read is tried again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0)
            break;
        text.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    // An empty file gives an empty string, which callers can tell from nullopt.
    return text;
}

bool DataDirectory::writeAllText(const std::string& file, const std::string& text) {
    countWrite();
    // Beside the target, because rename cannot move a file across file systems.
    std::string temporary = file + ".tmp";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const char* data = text.data();
    size_t left = text.size();
    // write may take fewer bytes than offered, so the loop goes on from where it stopped. Empty
    // text skips it and still produces an empty file.
    while (left > 0) {
        ssize_t written = ::write(fd, data, left);
        if (written <= 0) {
            ::close(fd);
            ::unlink(temporary.c_str());
            return false;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    // The data must be on disk before the rename makes it the file, or a power cut could leave it empty.
    bool synced = syncAndCount(fd);
    ::close(fd);
    if (!synced || std::rename(temporary.c_str(), file.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool DataDirectory::removeFile(const std::string& file) {
    countWrite();
    // A file that is already gone counts as removed.
    return ::unlink(file.c_str()) == 0 || errno == ENOENT;
}

bool DataDirectory::syncFolder(const std::string& folder) {
#ifdef __EMSCRIPTEN__
    (void)folder;
    return true;
#else
    // Syncing the folder's own descriptor is what makes its entries durable; syncing a file covers
    // only that file's contents.
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool synced = syncAndCount(fd);
    ::close(fd);
    return synced;
#endif
}

DataDirectory::IoCounts DataDirectory::writerThreadIo() {
    return {writerWrites_.load(std::memory_order_relaxed), writerSyncs_.load(std::memory_order_relaxed)};
}

DataDirectory::IoCounts DataDirectory::otherThreadIo() {
    return {otherWrites_.load(std::memory_order_relaxed), otherSyncs_.load(std::memory_order_relaxed)};
}

void DataDirectory::countAsWriterThread() {
    onWriterThread_ = true;
}

}  // namespace eng
