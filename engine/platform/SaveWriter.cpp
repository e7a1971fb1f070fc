#include "engine/platform/SaveWriter.h"

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <utility>

#include "engine/platform/DataDirectory.h"
#include "engine/platform/Log.h"
#include "engine/platform/SaveJournal.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace eng {

namespace {

// Reports nobody takes (a scene without a store) must not pile up for ever.
constexpr size_t kKeptReports = 64;

}  // namespace

SaveWriter::Mode SaveWriter::platformMode() {
#ifdef __EMSCRIPTEN__
    return Mode::Deferred;
#else
    return Mode::Background;
#endif
}

#ifdef __EMSCRIPTEN__
namespace {

void runScheduledTask(void* task) {
    // Taken back from the page, which held it since platformScheduler() handed it over.
    std::unique_ptr<std::function<void()>> owned(static_cast<std::function<void()>*>(task));
    (*owned)();
}

}  // namespace

SaveWriter::Scheduler SaveWriter::platformScheduler() {
    return [](std::function<void()> task) {
        auto owned = std::make_unique<std::function<void()>>(std::move(task));
        // A timeout of 0 runs the task in a task of its own, once the frame has gone to the screen.
        emscripten_async_call(runScheduledTask, owned.release(), 0);
    };
}
#else
SaveWriter::Scheduler SaveWriter::platformScheduler() {
    return {};
}
#endif

SaveWriter::SaveWriter(std::string folder, Mode mode, Scheduler scheduler)
    : folder_(std::move(folder)),
      journalPath_(folder_ + "/" + SaveJournal::kFileName),
      mode_(mode),
      scheduler_(std::move(scheduler)) {
#ifdef __EMSCRIPTEN__
    if (mode_ == Mode::Background)
        mode_ = Mode::Deferred;  // a page without threads could not start the writer's
#endif
    if (mode_ == Mode::Deferred && !scheduler_)
        mode_ = Mode::Inline;
    finishInterruptedWrite();
    if (mode_ == Mode::Background) {
        thread_ = std::thread([this] { writeInBackground(); });
    } else if (pending_) {
        SaveSet set = std::move(*pending_);
        pending_.reset();
        writeNow(std::move(set));
    }
}

SaveWriter::~SaveWriter() {
    alive_.reset();
    if (mode_ == Mode::Deferred)
        writePending();
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

// A journal left behind is a write cut short; it goes first, before anyone reads the files it replaces.
void SaveWriter::finishInterruptedWrite() {
    std::optional<std::string> text = DataDirectory::readAllText(journalPath_);
    if (!text)
        return;
    if (std::optional<SaveSet> set = SaveJournal::decode(*text, folder_)) {
        pending_ = std::move(*set);
        return;
    }
    // Only a damaged disk or another program leaves a journal like this; the files stay as they are.
    std::string aside = journalPath_ + ".unreadable";
    std::rename(journalPath_.c_str(), aside.c_str());
    Log::error("The save journal " + journalPath_ + " cannot be read; it was kept as " + aside +
               " and the save files were left as they are");
}

void SaveWriter::stage(SaveSet set) {
    for (const SaveFile& file : set.files)
        if (!SaveJournal::nameIn(folder_, file.path))
            throw std::invalid_argument("SaveWriter: " + file.path + " is not a file of the folder " +
                                        folder_);
    if (staged_)
        staged_->overlay(std::move(set));
    else
        staged_ = std::move(set);
}

void SaveWriter::commit() {
    if (!staged_)
        return;
    SaveSet set = std::move(*staged_);
    staged_.reset();
    if (mode_ == Mode::Inline) {
        writeNow(std::move(set));
        return;
    }
    {
        std::lock_guard lock(mutex_);
        if (pending_)
            pending_->overlay(std::move(set));
        else
            pending_ = std::move(set);
    }
    if (mode_ == Mode::Deferred) {
        scheduleWrite();
        return;
    }
    wake_.notify_one();
}

void SaveWriter::flush() {
    // On the caller's thread: whatever is new is written now (inline by the commit, deferred by the
    // pending write it would have waited for).
    if (mode_ != Mode::Background) {
        bool nothingNew = !staged_ && !pending_;
        commit();
        writePending();
        if (nothingNew && failed_)
            writeNow({});
        return;
    }
    commit();
    std::unique_lock lock(mutex_);
    if (!pending_ && !writing_ && failed_) {
        pending_ = SaveSet{};
        wake_.notify_one();
    }
    idle_.wait(lock, [this] { return !pending_ && !writing_; });
}

std::optional<std::string> SaveWriter::read(const std::string& path) const {
    {
        std::lock_guard lock(mutex_);
        if (const SaveFile* copy = newestCopy(path))
            return copy->text;
    }
    return DataDirectory::readAllText(path);
}

bool SaveWriter::exists(const std::string& path) const {
    {
        std::lock_guard lock(mutex_);
        if (newestCopy(path))
            return true;
    }
    return DataDirectory::fileExists(path);
}

std::vector<SaveReport> SaveWriter::takeReports() {
    std::lock_guard lock(mutex_);
    return std::exchange(reports_, {});
}

const SaveFile* SaveWriter::newestCopy(const std::string& path) const {
    for (const std::optional<SaveSet>* set : {&staged_, &pending_, &writing_, &failed_})
        if (*set)
            if (const SaveFile* file = (*set)->find(path))
                return file;
    return nullptr;
}

// The files of a set that failed go again with the next one, under it. The lock is held.
SaveSet SaveWriter::failedUnder(SaveSet set) const {
    SaveSet merged = failed_ ? *failed_ : SaveSet{};
    merged.overlay(std::move(set));
    return merged;
}

// The lock is held.
void SaveWriter::record(const SaveSet& set, SaveReport report) {
    if (set.files.empty())
        return;
    if (report.ok())
        failed_.reset();
    else
        failed_ = set;
    if (reports_.size() >= kKeptReports)
        reports_.erase(reports_.begin());
    reports_.push_back(std::move(report));
}

void SaveWriter::writeNow(SaveSet set) {
    {
        std::lock_guard lock(mutex_);
        set = failedUnder(std::move(set));
    }
    SaveReport report = write(set);
    std::lock_guard lock(mutex_);
    record(set, std::move(report));
}

void SaveWriter::scheduleWrite() {
    if (writeScheduled_)
        return;
    writeScheduled_ = true;
    scheduler_([this, alive = std::weak_ptr<int>(alive_)] {
        if (!alive.expired())
            writePending();
    });
}

// On the main thread, like commit: takes what was committed since the last write.
void SaveWriter::writePending() {
    writeScheduled_ = false;
    std::optional<SaveSet> set;
    {
        std::lock_guard lock(mutex_);
        set = std::exchange(pending_, std::nullopt);
    }
    if (set)
        writeNow(std::move(*set));
}

void SaveWriter::writeInBackground() {
    DataDirectory::countAsWriterThread();
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return pending_ || stopping_; });
        if (!pending_)
            return;
        writing_ = failedUnder(std::move(*pending_));
        pending_.reset();
        lock.unlock();
        SaveReport report = write(*writing_);
        lock.lock();
        record(*writing_, std::move(report));
        writing_.reset();
        idle_.notify_all();
    }
}

SaveReport SaveWriter::write(const SaveSet& set) const {
    SaveReport report;
    if (set.files.empty())
        return report;
    if (!DataDirectory::writeAllText(journalPath_, SaveJournal::encode(set, folder_))) {
        report.failedFiles.push_back(journalPath_);
        return report;
    }
    DataDirectory::syncFolder(folder_);
    for (const SaveFile& file : set.files)
        if (!DataDirectory::writeAllText(file.path, file.text))
            report.failedFiles.push_back(file.path);
    if (report.ok()) {
        // The renames must be on disk before the journal goes, or a power cut could undo some of them
        // and leave no journal to redo them.
        DataDirectory::syncFolder(folder_);
        DataDirectory::removeFile(journalPath_);
    }
    DataDirectory::persist();
    return report;
}

}  // namespace eng
