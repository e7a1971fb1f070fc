// Tools that save through the game's store, killed at random moments: after every kill the game must
// take what is left whole. save_churn changes five values in four of the five files every frame;
// continue_churn wins levels of the real main scene and presses Continue. Each of the five files parses,
// the store loads the set without an error line, the set is one the tool saved (never a mix of two, never
// older than before the kill), and the only things left besides the five files are the temporary files
// and the journal of a write that was cut short.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <random>
#include <set>
#include <thread>

#include "TestEngine.h"
#include "app/GameComponents.h"
#include "camera/universe/PlanetU.h"
#include "camera/universe/Universe.h"
#include "core/DataHandler.h"
#include "core/SaveFileFormat.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/Log.h"
#include "engine/platform/SaveJournal.h"
#include "engine/scene/Engine.h"
#include "planet/LevelLoader.h"
#include "planet/PlanetCreator.h"
#include "tools/ChurnState.h"
#include "tools/ProgressLedger.h"

namespace game {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kSaveFiles = {DataHandler::kIntFile, DataHandler::kFloatFile,
                                             DataHandler::kStringFile, DataHandler::kBoolFile,
                                             DataHandler::kVector3File};

pid_t startTool(std::vector<std::string> args) {
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (auto& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

int waitForExit(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

bool exitedWell(int status) {
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

pid_t startSaveChurn(const std::string& dir, long frames = -1) {
    std::vector<std::string> args = {COREBREAKER_SAVE_CHURN, "--data-dir", dir};
    if (frames >= 0)
        args.insert(args.end(), {"--frames", std::to_string(frames)});
    return startTool(args);
}

pid_t startContinueChurn(const std::string& dir, const std::string& ledger, long continues = -1) {
    std::vector<std::string> args = {COREBREAKER_CONTINUE_CHURN, "--data-dir", dir, "--ledger", ledger};
    if (continues >= 0)
        args.insert(args.end(), {"--continues", std::to_string(continues)});
    return startTool(args);
}

// A store over `dataDir` as the game opens it (finishing a write that was cut short), its writes done.
struct OpenedStore {
    explicit OpenedStore(const std::string& dataDir) {
        eng::Log::clear();
        eng::EngineConfig config;
        config.fixedDelta = 0.1;
        config.dataDir = dataDir;
        engine = std::make_unique<eng::Engine>(config, eng::ComponentRegistry{});
        auto hub = std::make_shared<eng::Node>("Hub");
        store = &hub->addComponent<DataHandler>();
        engine->scene().add(hub);
        engine->saveWriter().flush();
    }
    // A set the game saved loads as it is.
    void expectNoErrorLine() const {
        for (const eng::LogLine& line : eng::Log::lines())
            EXPECT_NE(line.level, eng::LogLevel::Error) << line.text;
    }
    std::unique_ptr<eng::Engine> engine;
    DataHandler* store = nullptr;
};

template <class V>
SerializableDictionary<DataType, V> readSaveFile(const std::string& path) {
    auto text = eng::DataDirectory::readAllText(path);
    if (!text)
        throw DeserializationError(path + " cannot be opened");
    try {
        return SaveFileFormat::read<V>(*text);
    } catch (const DeserializationError& fault) {
        throw DeserializationError(path + ": " + fault.what() + " in " + *text);
    }
}

// The five files as they are on disk, read with the game's format; a file that does not parse throws.
struct FilesOnDisk {
    explicit FilesOnDisk(const std::string& dir)
        : ints(readSaveFile<int>(dir + DataHandler::kIntFile)),
          floats(readSaveFile<float>(dir + DataHandler::kFloatFile)),
          strings(readSaveFile<std::string>(dir + DataHandler::kStringFile)),
          bools(readSaveFile<bool>(dir + DataHandler::kBoolFile)),
          vectors(readSaveFile<eng::Vec3>(dir + DataHandler::kVector3File)) {}

    ChurnState churnState() const {
        return {ints.at(DataType::Level), ints.at(DataType::Coins), floats.at(DataType::UniverseScale),
                vectors.at(DataType::UniverseOffset), bools.at(DataType::FastBoot)};
    }
    Progress progress() const {
        return {ints.at(DataType::Level), ints.at(DataType::Coins), ints.at(DataType::UniverseLevel),
                floats.at(DataType::UniverseScale), vectors.at(DataType::UniverseOffset)};
    }

    SerializableDictionary<DataType, int> ints;
    SerializableDictionary<DataType, float> floats;
    SerializableDictionary<DataType, std::string> strings;
    SerializableDictionary<DataType, bool> bools;
    SerializableDictionary<DataType, eng::Vec3> vectors;
};

// What a kill left besides the five files: the temporary file of a write cut short and the journal of a
// set cut short are expected; anything else is stray.
struct Leftovers {
    int temporaries = 0;
    bool journal = false;
    std::vector<std::string> stray;
};

Leftovers leftoversIn(const std::string& dir) {
    std::set<std::string> expected = {eng::SaveJournal::kFileName};
    for (const std::string& file : kSaveFiles)
        expected.insert(file.substr(1));
    Leftovers found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        if (name == eng::SaveJournal::kFileName)
            found.journal = true;
        else if (name.ends_with(".tmp") && expected.count(name.substr(0, name.size() - 4)))
            ++found.temporaries;
        else if (!expected.count(name))
            found.stray.push_back(name);
    }
    return found;
}

// How long `start` takes from its start to its first save in `dir`: a sanitizer build starts many times
// slower, and kills that all land before the first save would test nothing.
std::chrono::microseconds timeToFirstSave(const std::string& dir, const std::function<pid_t()>& start) {
    std::string before = eng::DataDirectory::readAllText(dir + DataHandler::kIntFile).value_or("");
    auto started = std::chrono::steady_clock::now();
    pid_t tool = start();
    while (std::chrono::steady_clock::now() - started < std::chrono::seconds(20) &&
           eng::DataDirectory::readAllText(dir + DataHandler::kIntFile).value_or("") == before)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    auto elapsed = std::chrono::steady_clock::now() - started;
    ::kill(tool, SIGKILL);
    waitForExit(tool);
    return std::chrono::duration_cast<std::chrono::microseconds>(elapsed);
}

struct KillTally {
    int kills = 0;
    int cutShortFiles = 0;  // kills that left the temporary file of a file's write
    int cutShortSets = 0;   // kills that left a set's journal, which the next opening finished
};

// Kills the tool `start` starts `kills` times at random moments up to `spread` after its first save,
// and hands each kill's leftovers to `check` (which opens the store).
KillTally killRepeatedly(const std::string& dir, int kills, std::chrono::microseconds spread,
                         const std::function<pid_t()>& start, const std::function<void(int)>& check) {
    unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    int firstSave = static_cast<int>(timeToFirstSave(dir, start).count());
    std::uniform_int_distribution<int> delayMicros(firstSave / 2,
                                                   firstSave + static_cast<int>(spread.count()));

    KillTally tally;
    for (int kill = 0; kill < kills && !::testing::Test::HasFailure(); ++kill) {
        pid_t tool = start();
        EXPECT_GT(tool, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
        ::kill(tool, SIGKILL);
        int status = waitForExit(tool);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the tool stopped by itself (status " << status << ") before kill " << kill;

        Leftovers left = leftoversIn(dir);
        EXPECT_EQ(left.stray, std::vector<std::string>{}) << "after kill " << kill;
        tally.cutShortFiles += left.temporaries > 0;
        tally.cutShortSets += left.journal;
        check(kill);
        ++tally.kills;
    }
    return tally;
}

// ----------------------------------------------------------------------------------------------------
// Five values of four files changed in every frame

// The frame of the churn whose state the set in `dir` holds, once the store has opened it; nullopt (and
// a failure) when it is no frame's state whole.
std::optional<int> frameOnDisk(const std::string& dir) {
    OpenedStore opened(dir);
    opened.expectNoErrorLine();
    try {
        FilesOnDisk files(dir);
        // What the churn never touches stays as the initial set has it.
        EXPECT_EQ(files.ints.at(DataType::UniverseSize), 6);
        EXPECT_EQ(files.ints.at(DataType::UniverseLevel), 0);
        EXPECT_TRUE(files.strings.empty());
        ChurnState onDisk = files.churnState();
        EXPECT_TRUE(onDisk == ChurnState::afterFrame(onDisk.level))
            << "level " << onDisk.level << " coins " << onDisk.coins << " scale " << onDisk.scale
            << " is no frame's state: a mix of two saves";
        DataHandler& store = *opened.store;
        ChurnState loaded{store.GetInt(DataType::Level), store.GetInt(DataType::Coins),
                          store.GetFloat(DataType::UniverseScale), store.GetVector3(DataType::UniverseOffset),
                          store.GetBool(DataType::FastBoot)};
        EXPECT_TRUE(loaded == onDisk)
            << "the store loaded level " << loaded.level << " coins " << loaded.coins;
        return onDisk.level;
    } catch (const std::exception& fault) {
        ADD_FAILURE() << "the save set does not parse: " << fault.what();
        return std::nullopt;
    }
}

TEST(SaveKill, AChurnLeftToQuitHoldsItsLastFrameAndResumesFromIt) {
    std::string dir = eng::TestEngine::makeTempDir();
    int status = waitForExit(startSaveChurn(dir, 3));
    ASSERT_TRUE(exitedWell(status)) << "status " << status;
    EXPECT_EQ(frameOnDisk(dir), 3);

    status = waitForExit(startSaveChurn(dir, 5));
    ASSERT_TRUE(exitedWell(status)) << "status " << status;
    EXPECT_EQ(frameOnDisk(dir), 5);
    EXPECT_FALSE(leftoversIn(dir).journal);
    fs::remove_all(dir);
}

// More kills for a long run: --gtest_repeat multiplies them, each repeat on a fresh directory.
TEST(SaveKill, EveryKillLeavesOneFramesSetWhole) {
    std::string dir = eng::TestEngine::makeTempDir();
    // The set the game writes on its first launch, to be churned from there.
    { OpenedStore firstLaunch(dir); }

    int frame = 0;
    KillTally tally = killRepeatedly(
        dir, 50, std::chrono::milliseconds(50), [&] { return startSaveChurn(dir); },
        [&](int kill) {
            std::optional<int> now = frameOnDisk(dir);
            ASSERT_TRUE(now) << "after kill " << kill;
            EXPECT_GE(*now, frame) << "kill " << kill << " took the save set back to an earlier state";
            frame = *now;
        });
    EXPECT_GT(frame, 0) << "the churn never got to save between kills";
    std::cout << "[ saves ] " << tally.kills << " kills, the churn reached frame " << frame << "; "
              << tally.cutShortSets << " kills cut a set short (finished from its journal), "
              << tally.cutShortFiles << " a file's write\n";
    fs::remove_all(dir);
}

// A kill during the very first save leaves either no save set (the next start begins afresh, quietly) or
// a whole one; never a partial set.
TEST(SaveKill, AKillDuringTheFirstSaveLeavesNoSetOrAWholeOne) {
    constexpr int kKills = 60;
    unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayMicros(1000, 30000);
    for (int kill = 0; kill < kKills && !::testing::Test::HasFailure(); ++kill) {
        std::string dir = eng::TestEngine::makeTempDir();
        pid_t churn = startSaveChurn(dir);
        ASSERT_GT(churn, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
        ::kill(churn, SIGKILL);
        waitForExit(churn);
        bool found =
            fs::exists(dir + DataHandler::kIntFile) || fs::exists(dir + "/" + eng::SaveJournal::kFileName);
        if (found)
            EXPECT_TRUE(frameOnDisk(dir)) << "after kill " << kill;
        else
            OpenedStore fresh(dir);
        EXPECT_EQ(leftoversIn(dir).stray, std::vector<std::string>{}) << "after kill " << kill;
        fs::remove_all(dir);
    }
}

// ----------------------------------------------------------------------------------------------------
// A won level's Continue

// What the game's own content makes of a progress: the universe scale each level's planet gives, and the
// offset each universe level's icon gives.
struct ProgressRules {
    ProgressRules() {
        eng::TestEngine t(1.0 / 60.0, gameComponentRegistry());
        t.engine().loadSceneNow("Main");
        auto* loader = t.scene().root().getComponentInChildren<LevelLoader>(true);
        auto* universe = t.scene().root().getComponentInChildren<Universe>(true);
        if (!loader || !universe)
            return;
        for (const LevelData& level : loader->levelData)
            scaleOfLevel.push_back(level.planet.root()->getComponent<PlanetCreator>()->univerScale);
        for (const PlanetU* icon : universe->icons())
            offsetOfUniverseLevel.push_back(-icon->node().localPosition());
    }

    // Empty when the progress agrees with itself; else what disagrees.
    std::string disagreement(const Progress& p) const {
        if (p.level < 0 || p.level >= static_cast<int>(scaleOfLevel.size()) || p.universeLevel < 0 ||
            p.universeLevel >= static_cast<int>(offsetOfUniverseLevel.size()))
            return "level " + std::to_string(p.level) + " or universe level " +
                   std::to_string(p.universeLevel) + " is out of range";
        if (p.scale != scaleOfLevel[p.level])
            return "the scale " + std::to_string(p.scale) + " is not level " + std::to_string(p.level) + "'s";
        if (p.offset != offsetOfUniverseLevel[p.universeLevel])
            return "the offset is not universe level " + std::to_string(p.universeLevel) + "'s icon's";
        return {};
    }

    std::vector<float> scaleOfLevel;
    std::vector<eng::Vec3> offsetOfUniverseLevel;
};

// The progress lines the churn wrote; a last line a kill cut short is left out.
std::vector<Progress> readLedger(const std::string& path) {
    std::vector<Progress> states;
    std::string text = eng::DataDirectory::readAllText(path).value_or("");
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        if (std::optional<Progress> p = Progress::parse(text.substr(start, end - start)))
            states.push_back(*p);
        start = end + 1;
    }
    return states;
}

// The progress in `dir` once the store opened it, which must be whole: level, coins and universe level
// as one of the churn's lines has them, with the scale and the offset that belong to them (or the first
// launch's values all together).
std::optional<Progress> progressOnDisk(const std::string& dir, const ProgressRules& rules) {
    OpenedStore opened(dir);
    opened.expectNoErrorLine();
    try {
        Progress onDisk = FilesOnDisk(dir).progress();
        EXPECT_TRUE(Progress::of(*opened.store) == onDisk)
            << "the store loaded " << Progress::of(*opened.store).line();
        const Progress firstLaunch{0, 0, 0, 1.0f, eng::Vec3(0.0f)};
        if (!(onDisk == firstLaunch)) {
            EXPECT_EQ(rules.disagreement(onDisk), "")
                << "in " << onDisk.line() << ": the advance is half done";
        }
        return onDisk;
    } catch (const std::exception& fault) {
        ADD_FAILURE() << "the save set does not parse: " << fault.what();
        return std::nullopt;
    }
}

// The last line of the ledger that is `p`; -1 when none is.
long lastLineOf(const std::vector<Progress>& ledger, const Progress& p) {
    for (long i = static_cast<long>(ledger.size()) - 1; i >= 0; --i)
        if (ledger[i] == p)
            return i;
    return -1;
}

class ContinueKill : public ::testing::Test {
  protected:
    void SetUp() override {
        root = eng::TestEngine::makeTempDir();
        dir = root + "/data";
        fs::create_directories(dir);
        ledger = root + "/ledger";
        ASSERT_FALSE(rules().scaleOfLevel.empty() || rules().offsetOfUniverseLevel.empty())
            << "the main scene has no level loader or no universe map";
    }
    void TearDown() override { fs::remove_all(root); }

    static const ProgressRules& rules() {
        static const ProgressRules made;
        return made;
    }
    pid_t startChurn(long continues = -1) const { return startContinueChurn(dir, ledger, continues); }

    std::string root;
    std::string ledger;
    std::string dir;
};

TEST_F(ContinueKill, ContinuesLeftToQuitLandWholeAndTheLastOneIsKept) {
    int status = waitForExit(startChurn(3));
    ASSERT_TRUE(exitedWell(status)) << "status " << status;
    std::vector<Progress> lines = readLedger(ledger);
    ASSERT_EQ(lines.size(), 4u) << "the first launch and three continues";
    EXPECT_EQ(lines.back().level, 3);
    EXPECT_EQ(progressOnDisk(dir, rules()), lines.back());
    EXPECT_FALSE(leftoversIn(dir).journal);
}

// More kills for a long run: --gtest_repeat multiplies them.
TEST_F(ContinueKill, EveryKillLeavesTheProgressFromBeforeOrAfterAContinue) {
    long line = 0;
    int continues = 0;
    KillTally tally = killRepeatedly(
        dir, 50, std::chrono::milliseconds(300), [&] { return startChurn(); },
        [&](int kill) {
            std::optional<Progress> now = progressOnDisk(dir, rules());
            ASSERT_TRUE(now) << "after kill " << kill;
            long at = lastLineOf(readLedger(ledger), *now);
            ASSERT_GE(at, 0) << "after kill " << kill << ": " << now->line()
                             << " is no state the churn reached";
            EXPECT_GE(at, line) << "kill " << kill << " took the progress back";
            continues += at > line;
            line = at;
        });
    EXPECT_GT(continues, 0) << "no Continue was saved between kills";
    std::cout << "[ saves ] " << tally.kills << " kills during Continue, " << continues
              << " of them after a new Continue was saved; " << tally.cutShortSets
              << " kills cut a set short, " << tally.cutShortFiles << " a file's write\n";
}

}  // namespace
}  // namespace game
