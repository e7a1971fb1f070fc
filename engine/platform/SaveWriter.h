#pragma once
// Writes save sets off the frame. The game stages the state it wants kept whenever that changes; the
// engine commits what is staged once, at the end of each frame, so that everything one frame changed
// lands in one set and a burst of changes costs one write. Natively a thread of the writer's own writes
// the committed sets, a newer set replacing one it has not begun. A browser gives the game no threads: there
// commit asks the page to write the set as soon as the frame is out (a task of the page's own, after the
// frame), and the write carries the files into the page's storage.
//
// Every set goes through a journal (SaveJournal): the whole set in one file first, then each file, then
// the journal goes. A writer opening a folder that holds a journal finishes the write it records, so a
// crash at any moment leaves the set from before a write or the set after it.
//
// Until a committed set is on disk, read() and exists() answer from it: the next scene's store sees the
// latest state without waiting for the disk.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/SaveSet.h"

namespace eng {

// How the write of one set went.
struct SaveReport {
    // The files that could not be written (the journal's path when the set was not begun at all).
    std::vector<std::string> failedFiles;
    bool ok() const { return failedFiles.empty(); }
};

class SaveWriter {
  public:
    enum class Mode {
        Background,  // a thread of its own writes the sets
        Inline,      // commit() writes on the caller's thread
        Deferred,    // a task that the scheduler runs later on the caller's thread writes them
    };
    // Runs a task later on the same thread, once the caller has returned (the page's event loop).
    using Scheduler = std::function<void(std::function<void()>)>;
    // Deferred in a browser, Background everywhere else.
    static Mode platformMode();
    // The page's event loop in a browser; none elsewhere.
    static Scheduler platformScheduler();

    // Sets are written into `folder`, which holds the journal; a journal left there is finished first.
    // A deferred writer without a scheduler writes inline.
    explicit SaveWriter(std::string folder, Mode mode = platformMode(),
                        Scheduler scheduler = platformScheduler());
    // Writes every committed set, then stops. What was staged but never committed (a frame that did not
    // end) is dropped, so the files keep the last frame that did.
    ~SaveWriter();
    SaveWriter(const SaveWriter&) = delete;
    SaveWriter& operator=(const SaveWriter&) = delete;

    // Everything below is for the main thread.

    // The latest state of the set's files, laid over what is staged already. Throws
    // std::invalid_argument for a file outside the folder.
    void stage(SaveSet set);
    // Hands what is staged to the writing side; nothing to do when nothing is. A deferred writer asks
    // its scheduler for one write, which takes whatever was committed until it runs.
    void commit();
    // Commits, then waits until every committed set is written (or has failed). With nothing new to
    // write, a set that failed last time is tried once more. For quitting, for the game going to the
    // background, and for tests.
    void flush();

    // The text `path` has once every committed and staged set is written: from the newest of them that
    // holds the file, else from the disk.
    std::optional<std::string> read(const std::string& path) const;
    bool exists(const std::string& path) const;

    // The sets finished since the last call, in writing order.
    std::vector<SaveReport> takeReports();

    const std::string& journalPath() const { return journalPath_; }

  private:
    void finishInterruptedWrite();
    void writeInBackground();
    void writeNow(SaveSet set);
    void scheduleWrite();
    void writePending();
    SaveReport write(const SaveSet& set) const;
    SaveSet failedUnder(SaveSet set) const;
    void record(const SaveSet& set, SaveReport report);
    const SaveFile* newestCopy(const std::string& path) const;

    const std::string folder_;
    const std::string journalPath_;
    Mode mode_;
    Scheduler scheduler_;
    bool writeScheduled_ = false;  // main thread only
    // Expires with the writer, so a scheduled write that comes after it does nothing.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);

    std::optional<SaveSet> staged_;  // main thread only

    mutable std::mutex mutex_;
    std::condition_variable wake_;  // a set was committed, or the writer stops
    std::condition_variable idle_;  // a set was finished
    std::optional<SaveSet> pending_;
    std::optional<SaveSet> writing_;
    std::optional<SaveSet> failed_;  // the newest set that could not be written, until one is
    std::vector<SaveReport> reports_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace eng
