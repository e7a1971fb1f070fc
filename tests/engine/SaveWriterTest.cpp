// Save sets written off the frame: nothing reaches the disk before a commit, the newest state wins, a set
// replaced before it was written keeps its other files, reads see what is not on disk yet, a failed write
// is tried again, and a journal left by a write cut short is finished by the next writer.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "TestEngine.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/Log.h"
#include "engine/platform/SaveJournal.h"
#include "engine/platform/SaveWriter.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

class SaveWriterTest : public ::testing::TestWithParam<SaveWriter::Mode> {
  protected:
    void TearDown() override { fs::remove_all(folder); }

    std::string path(const std::string& name) const { return folder + "/" + name; }
    SaveSet set(std::initializer_list<std::pair<const char*, std::string>> files) const {
        SaveSet made;
        for (const auto& [name, text] : files)
            made.files.push_back({path(name), text});
        return made;
    }
    std::string onDisk(const std::string& name) const {
        return DataDirectory::readAllText(path(name)).value_or("<missing>");
    }

    // A deferred writer's tasks wait here until the test runs them, as a page's event loop would after
    // the frame.
    SaveWriter::Scheduler scheduler() {
        return [this](std::function<void()> task) { tasks.push_back(std::move(task)); };
    }
    void runTasks() {
        for (auto& task : std::exchange(tasks, {}))
            task();
    }

    std::string folder = TestEngine::makeTempDir();
    std::vector<std::function<void()>> tasks;
};

TEST_P(SaveWriterTest, NothingReachesTheDiskBeforeACommitAndReadsSeeTheLatestState) {
    SaveWriter writer(folder, GetParam(), scheduler());
    writer.stage(set({{"a", "1"}, {"b", "1"}}));
    EXPECT_EQ(onDisk("a"), "<missing>");
    EXPECT_EQ(writer.read(path("a")), "1");
    EXPECT_TRUE(writer.exists(path("b")));

    writer.commit();
    writer.flush();
    EXPECT_EQ(onDisk("a"), "1");
    EXPECT_EQ(onDisk("b"), "1");
    EXPECT_FALSE(fs::exists(writer.journalPath()));
    ASSERT_EQ(writer.takeReports().size(), 1u);

    writer.stage(set({{"a", "2"}}));
    EXPECT_EQ(writer.read(path("a")), "2");
    EXPECT_EQ(onDisk("a"), "1");
    EXPECT_EQ(writer.read(path("c")), std::nullopt);
    EXPECT_THROW(writer.stage(SaveSet{{{folder + "/../outside", "x"}}}), std::invalid_argument);
}

TEST_P(SaveWriterTest, ASetReplacedBeforeItIsWrittenKeepsItsOtherFiles) {
    SaveWriter writer(folder, GetParam(), scheduler());
    writer.stage(set({{"a.copy", "old a"}, {"a", "1"}}));
    writer.commit();
    writer.stage(set({{"a", "2"}}));
    writer.stage(set({{"a", "3"}}));
    writer.flush();
    EXPECT_EQ(onDisk("a.copy"), "old a");
    EXPECT_EQ(onDisk("a"), "3");
}

TEST_P(SaveWriterTest, WhatWasStagedButNeverCommittedIsDropped) {
    {
        SaveWriter writer(folder, GetParam(), scheduler());
        writer.stage(set({{"a", "1"}}));
        writer.commit();
        writer.stage(set({{"a", "2"}}));
    }
    EXPECT_EQ(onDisk("a"), "1") << "a frame that did not end leaves the files as the last one that did";
}

TEST_P(SaveWriterTest, AFailedWriteIsToldAndTriedAgain) {
    SaveWriter writer(folder, GetParam(), scheduler());
    fs::create_directory(path("a"));  // nothing can be renamed over a folder
    writer.stage(set({{"a", "1"}, {"b", "1"}}));
    writer.flush();
    std::vector<SaveReport> reports = writer.takeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].failedFiles, std::vector<std::string>{path("a")});
    EXPECT_EQ(writer.read(path("a")), "1") << "the state that failed is still the latest";
    EXPECT_TRUE(fs::exists(writer.journalPath())) << "kept, so a restart finishes the write";

    fs::remove(path("a"));
    writer.flush();
    reports = writer.takeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].ok());
    EXPECT_EQ(onDisk("a"), "1");
    EXPECT_FALSE(fs::exists(writer.journalPath()));
}

// A crash may leave temporary files behind; they are neither read nor left in the way of the next write.
TEST_P(SaveWriterTest, StaleTemporaryFilesAreWrittenOverWhole) {
    const std::string journalTemporary = SaveWriter(folder, GetParam(), scheduler()).journalPath() + ".tmp";
    DataDirectory::writeAllText(path("a.tmp"), "a longer text from before the crash");
    DataDirectory::writeAllText(journalTemporary, "save journal 1\nfile a 9999\n");
    SaveWriter writer(folder, GetParam(), scheduler());
    EXPECT_EQ(writer.read(path("a")), std::nullopt);
    writer.stage(set({{"a", "1"}}));
    writer.flush();
    EXPECT_TRUE(writer.takeReports().at(0).ok());
    EXPECT_EQ(onDisk("a"), "1");
    EXPECT_FALSE(fs::exists(path("a.tmp")));
    EXPECT_FALSE(fs::exists(journalTemporary));
}

// Nobody may take the reports (a scene without a store): the writer keeps the newest 64.
TEST_P(SaveWriterTest, ReportsNobodyTakesAreTrimmedToTheNewest) {
    SaveWriter writer(folder, GetParam(), scheduler());
    fs::create_directory(path("a"));
    for (int i = 0; i < 3; ++i) {
        writer.stage(set({{"a", std::to_string(i)}}));
        writer.flush();
    }
    fs::remove(path("a"));
    for (int i = 0; i < 64; ++i) {
        writer.stage(set({{"a", std::to_string(i)}}));
        writer.flush();
    }
    std::vector<SaveReport> reports = writer.takeReports();
    ASSERT_EQ(reports.size(), 64u);
    for (const SaveReport& report : reports)
        EXPECT_TRUE(report.ok()) << "the three old failures are the ones let go";
}

TEST_P(SaveWriterTest, OnlyTheBackgroundWriterWritesOnAThreadOfItsOwn) {
    DataDirectory::IoCounts caller = DataDirectory::otherThreadIo();
    DataDirectory::IoCounts background = DataDirectory::writerThreadIo();
    SaveWriter writer(folder, GetParam(), scheduler());
    writer.stage(set({{"a", "1"}, {"b", "1"}}));
    writer.flush();
    // The journal, then the two files, each synced, with the folder synced around them.
    const long syncs = 5;
    bool inlineMode = GetParam() != SaveWriter::Mode::Background;
    EXPECT_EQ(DataDirectory::otherThreadIo().syncs - caller.syncs, inlineMode ? syncs : 0);
    EXPECT_EQ(DataDirectory::writerThreadIo().syncs - background.syncs, inlineMode ? 0 : syncs);
}

using SaveWriterDeferredTest = SaveWriterTest;

INSTANTIATE_TEST_SUITE_P(SaveWriter, SaveWriterTest,
                         ::testing::Values(SaveWriter::Mode::Background, SaveWriter::Mode::Inline,
                                           SaveWriter::Mode::Deferred),
                         [](const auto& info) {
                             switch (info.param) {
                                 case SaveWriter::Mode::Background:
                                     return "Background";
                                 case SaveWriter::Mode::Inline:
                                     return "Inline";
                                 case SaveWriter::Mode::Deferred:
                                     return "Deferred";
                             }
                             return "";
                         });

// A browser's writer: the frame that commits writes nothing; the task it leaves for the page writes
// everything committed until then, once; and a task that comes after the writer is gone does nothing.
TEST_F(SaveWriterDeferredTest, TheWriteWaitsForThePagesTaskWhichWritesTheNewestStateOnce) {
    {
        SaveWriter writer(folder, SaveWriter::Mode::Deferred, scheduler());
        writer.stage(set({{"a", "1"}, {"b", "1"}}));
        writer.commit();
        writer.stage(set({{"a", "2"}}));
        writer.commit();
        EXPECT_EQ(onDisk("a"), "<missing>") << "the frame never waits on the disk";
        EXPECT_EQ(writer.read(path("a")), "2");
        ASSERT_EQ(tasks.size(), 1u) << "one write for a burst of commits";

        runTasks();
        EXPECT_EQ(onDisk("a"), "2");
        EXPECT_EQ(onDisk("b"), "1");
        EXPECT_EQ(writer.takeReports().size(), 1u);

        writer.stage(set({{"a", "3"}}));
        writer.commit();
        ASSERT_EQ(tasks.size(), 1u) << "the next commit asks again";
        writer.stage(set({{"a", "4"}}));
        writer.commit();
    }
    EXPECT_EQ(onDisk("a"), "4") << "a writer that goes writes what was committed";
    runTasks();  // the task left for the writer that is gone
    EXPECT_EQ(onDisk("a"), "4");
}

// A journal in the folder is a set whose write was cut short: the next writer finishes it before anyone
// reads the files, or, when the journal is not one, keeps it aside and leaves the files alone.
TEST(SaveJournal, AWriterFinishesTheSetAJournalHoldsAndRefusesAnyOther) {
    const std::string binary("line\nnul\0\xff end", 14);
    struct Case {
        const char* name;
        std::string journal;
        bool finished;
    };
    const Case cases[] = {
        {"Whole", "save journal 1\nfile a 3\nnew\nfile b 14\n" + binary + "\nend\n", true},
        {"CutShort", "save journal 1\nfile a 3\nnew\nfile b 14\nline\n", false},
        {"NoEnd", "save journal 1\nfile a 3\nnew\n", false},
        {"TrailingBytes", "save journal 1\nfile a 3\nnew\nend\nx", false},
        {"LengthPastTheEnd", "save journal 1\nfile a 300\nnew\nend\n", false},
        {"NameLeavingTheFolder", "save journal 1\nfile ../a 3\nnew\nend\n", false},
        {"NameTwice", "save journal 1\nfile a 3\nnew\nfile a 3\nnew\nend\n", false},
        {"OtherVersion", "save journal 2\nend\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string folder = TestEngine::makeTempDir();
        std::string journal = folder + "/" + SaveJournal::kFileName;
        ASSERT_TRUE(DataDirectory::writeAllText(folder + "/a", "old"));
        ASSERT_TRUE(DataDirectory::writeAllText(journal, c.journal));
        Log::clear();
        {
            SaveWriter writer(folder);
            writer.flush();
            EXPECT_EQ(writer.read(folder + "/a"), c.finished ? "new" : "old");
        }
        EXPECT_EQ(DataDirectory::readAllText(folder + "/a"), c.finished ? "new" : "old");
        EXPECT_FALSE(fs::exists(journal));
        if (c.finished) {
            EXPECT_EQ(DataDirectory::readAllText(folder + "/b"), binary);
        } else {
            EXPECT_EQ(DataDirectory::readAllText(journal + ".unreadable"), c.journal);
            ASSERT_EQ(Log::lines().size(), 1u);
            EXPECT_EQ(Log::lines()[0].level, LogLevel::Error);
        }
        EXPECT_FALSE(fs::exists(fs::path(folder).parent_path() / "a"));
        fs::remove_all(folder);
    }
}

}  // namespace
}  // namespace eng
