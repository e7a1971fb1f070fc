#pragma once
// The persistent data directory: where the game keeps what must outlive the process.
// Writes are atomic (a temporary file beside the target, then a rename), so a crash in the middle of a
// write leaves either the old content or the new one, never a mix. In a browser the folder is /data, an
// in-memory copy of the page's persistent storage (IndexedDB) that the page reads back before the game
// starts; persist() carries what was written into that storage.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

namespace eng {

class DataDirectory {
  public:
    // `path` empty: the platform's user data folder.
    explicit DataDirectory(std::string path = {});

    // The directory, without a trailing separator. Created on first use.
    const std::string& path() const { return path_; }

    static bool fileExists(const std::string& file);
    // The whole text of `file` (its first `maxBytes` bytes at most); nullopt when it cannot be read.
    static std::optional<std::string> readAllText(const std::string& file, size_t maxBytes = SIZE_MAX);
    // Replaces the whole content of `file` atomically. Returns false (and leaves the old file) on failure.
    static bool writeAllText(const std::string& file, const std::string& text);
    // False when `file` was there and could not be removed.
    static bool removeFile(const std::string& file);
    // Makes the renames and removals made in `folder` so far survive a power cut (a no-op in a browser,
    // whose files reach the page's storage through persist()).
    static bool syncFolder(const std::string& folder);
    // Makes the files written so far outlive the process. Natively they already do (every write is
    // synced to disk); in a browser this starts carrying them into the page's storage, and a failure
    // there is an error line (the game plays on, its saves kept for the visit).
    static void persist();
    // True once the browser's storage has refused the files or offers none, so that what is saved lasts
    // for this visit only. Natively never set by the engine.
    static bool storageLost() { return storageLost_.load(std::memory_order_relaxed); }
    static void setStorageLost(bool lost) { storageLost_.store(lost, std::memory_order_relaxed); }

    static std::string defaultPath();

    // The file writes and syncs this process made so far, split between the save writer's thread and
    // every other thread (the frame's), so that a test or a benchmark can show the frame makes none.
    struct IoCounts {
        long writes = 0;
        long syncs = 0;
    };
    static IoCounts writerThreadIo();
    static IoCounts otherThreadIo();
    // From now on the calling thread's file work counts as the save writer's.
    static void countAsWriterThread();

  private:
    static void countWrite();
    static bool syncAndCount(int fd);

    static std::atomic<bool> storageLost_;
    static std::atomic<long> writerWrites_;
    static std::atomic<long> writerSyncs_;
    static std::atomic<long> otherWrites_;
    static std::atomic<long> otherSyncs_;
    static thread_local bool onWriterThread_;

    std::string path_;
};

}  // namespace eng
