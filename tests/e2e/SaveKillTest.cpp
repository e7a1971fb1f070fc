// The save churn tool, killed at random moments of its saving: after every kill the game's loader must
// take what is left. Each of the five files parses, the store loads without moving the set aside, the
// set is the state after one of the tool's writes and never older than before the kill, and the only
// thing left besides the five files is the temporary file of a write that was cut short.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <random>
#include <set>
#include <thread>

#include "TestEngine.h"
#include "core/DataHandler.h"
#include "core/SaveFileFormat.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/Log.h"
#include "engine/scene/Engine.h"
#include "tools/ChurnState.h"

namespace game {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kSaveFiles = {DataHandler::kIntFile, DataHandler::kFloatFile,
                                             DataHandler::kStringFile, DataHandler::kBoolFile,
                                             DataHandler::kVector3File};

pid_t startChurn(const std::string& dataDir, long rounds = -1) {
    std::vector<std::string> args = {COREBREAKER_SAVE_CHURN, "--data-dir", dataDir};
    if (rounds >= 0)
        args.insert(args.end(), {"--rounds", std::to_string(rounds)});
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

// A store over `dataDir` as the game opens it; the engine lives as long as the store is used.
struct OpenedStore {
    explicit OpenedStore(const std::string& dataDir) {
        eng::EngineConfig config;
        config.fixedDelta = 0.1;
        config.dataDir = dataDir;
        engine = std::make_unique<eng::Engine>(config, eng::ComponentRegistry{});
        auto hub = std::make_shared<eng::Node>("Hub");
        store = &hub->addComponent<DataHandler>();
        engine->scene().add(hub);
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

// The set read file by file with the game's format, nullopt (and a failure) when a file does not parse.
std::optional<ChurnState> readSaveSet(const std::string& dir) {
    try {
        auto ints = readSaveFile<int>(dir + DataHandler::kIntFile);
        auto floats = readSaveFile<float>(dir + DataHandler::kFloatFile);
        auto strings = readSaveFile<std::string>(dir + DataHandler::kStringFile);
        auto bools = readSaveFile<bool>(dir + DataHandler::kBoolFile);
        auto vectors = readSaveFile<eng::Vec3>(dir + DataHandler::kVector3File);
        // What the churn never touches stays as the initial set has it.
        EXPECT_EQ(ints.at(DataType::UniverseSize), 6);
        EXPECT_EQ(ints.at(DataType::UniverseLevel), 0);
        EXPECT_TRUE(strings.empty());
        return ChurnState{ints.at(DataType::Level), ints.at(DataType::Coins),
                          floats.at(DataType::UniverseScale), vectors.at(DataType::UniverseOffset),
                          bools.at(DataType::FastBoot)};
    } catch (const std::exception& fault) {
        ADD_FAILURE() << "the save set does not parse: " << fault.what();
        return std::nullopt;
    }
}

// The step of the churn whose state `state` is; the level names the round, so only its steps qualify.
std::optional<long> stepOf(const ChurnState& state) {
    long first = state.level == 0 ? 0 : (state.level - 1) * ChurnState::kStepsPerRound + 1;
    long last = state.level * ChurnState::kStepsPerRound;
    for (long step = first; step <= last; ++step)
        if (ChurnState::afterStep(step) == state)
            return step;
    return std::nullopt;
}

// Files other than the five and their temporary files; a cut-short write may leave the latter.
std::vector<std::string> strayFiles(const std::string& dir, int& temporaries) {
    std::set<std::string> expected;
    for (const std::string& file : kSaveFiles)
        expected.insert(file.substr(1));
    std::vector<std::string> stray;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        if (expected.count(name))
            continue;
        if (name.ends_with(".tmp") && expected.count(name.substr(0, name.size() - 4)))
            ++temporaries;
        else
            stray.push_back(name);
    }
    return stray;
}

// Opens the store as the game would and checks it took the set on disk as it is. Returns its step.
std::optional<long> loadAndCheck(const std::string& dir) {
    std::optional<ChurnState> onDisk = readSaveSet(dir);
    if (!onDisk)
        return std::nullopt;
    std::optional<long> step = stepOf(*onDisk);
    EXPECT_TRUE(step) << "level " << onDisk->level << " coins " << onDisk->coins << " scale " << onDisk->scale
                      << " is no state the churn wrote";

    eng::Log::clear();
    OpenedStore opened(dir);
    for (const eng::LogLine& line : eng::Log::lines())
        EXPECT_NE(line.level, eng::LogLevel::Error) << line.text;
    DataHandler& store = *opened.store;
    ChurnState loaded{store.GetInt(DataType::Level), store.GetInt(DataType::Coins),
                      store.GetFloat(DataType::UniverseScale), store.GetVector3(DataType::UniverseOffset),
                      store.GetBool(DataType::FastBoot)};
    EXPECT_TRUE(loaded == *onDisk) << "the store loaded level " << loaded.level << " coins " << loaded.coins;
    return step;
}

TEST(SaveKill, ChurnLeftToFinishHoldsItsLastRoundAndResumesFromIt) {
    std::string dir = eng::TestEngine::makeTempDir();
    int status = waitForExit(startChurn(dir, 3));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(loadAndCheck(dir), 3 * ChurnState::kStepsPerRound);

    status = waitForExit(startChurn(dir, 5));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(loadAndCheck(dir), 5 * ChurnState::kStepsPerRound);
    fs::remove_all(dir);
}

// More rounds for a long run: --gtest_repeat multiplies them, each repeat on a fresh directory.
// How long the churn takes from its start to its first save in `dir`: a sanitizer build starts many times
// slower, and kills that all land before the first save would test nothing.
std::chrono::microseconds timeToFirstSave(const std::string& dir) {
    std::string before = eng::DataDirectory::readAllText(dir + DataHandler::kIntFile).value_or("");
    auto started = std::chrono::steady_clock::now();
    pid_t churn = startChurn(dir);
    while (std::chrono::steady_clock::now() - started < std::chrono::seconds(20) &&
           eng::DataDirectory::readAllText(dir + DataHandler::kIntFile).value_or("") == before)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    auto elapsed = std::chrono::steady_clock::now() - started;
    ::kill(churn, SIGKILL);
    waitForExit(churn);
    return std::chrono::duration_cast<std::chrono::microseconds>(elapsed);
}

TEST(SaveKill, EveryKillLeavesASaveSetTheGameLoads) {
    constexpr int kKills = 50;
    std::string dir = eng::TestEngine::makeTempDir();
    // The set the game writes on its first launch, to be churned from there.
    { OpenedStore firstLaunch(dir); }

    unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    int firstSave = static_cast<int>(timeToFirstSave(dir).count());
    std::uniform_int_distribution<int> delayMicros(firstSave / 2, firstSave + 50000);

    long step = 0;
    int cutShort = 0;
    for (int kill = 0; kill < kKills && !::testing::Test::HasFailure(); ++kill) {
        pid_t churn = startChurn(dir);
        ASSERT_GT(churn, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
        ::kill(churn, SIGKILL);
        int status = waitForExit(churn);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the churn stopped by itself (status " << status << ") before kill " << kill;

        int temporaries = 0;
        EXPECT_EQ(strayFiles(dir, temporaries), std::vector<std::string>{}) << "after kill " << kill;
        cutShort += temporaries > 0;
        std::optional<long> now = loadAndCheck(dir);
        ASSERT_TRUE(now) << "after kill " << kill;
        EXPECT_GE(*now, step) << "kill " << kill << " took the save set back to an earlier state";
        step = *now;
    }
    EXPECT_GT(step, 0) << "the churn never got to save between kills";
    std::cout << "[ saves ] " << kKills << " kills, the churn reached step " << step << ", " << cutShort
              << " kills left a temporary file of a cut-short write\n";
    fs::remove_all(dir);
}

// A kill during the very first save leaves either no save set (the next start begins afresh, quietly) or
// a whole one; never a partial set that the next start would move aside as corrupt.
TEST(SaveKill, AKillDuringTheFirstSaveLeavesNoSetOrAWholeOne) {
    constexpr int kKills = 60;
    unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayMicros(1000, 30000);
    for (int kill = 0; kill < kKills && !::testing::Test::HasFailure(); ++kill) {
        std::string dir = eng::TestEngine::makeTempDir();
        pid_t churn = startChurn(dir);
        ASSERT_GT(churn, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
        ::kill(churn, SIGKILL);
        waitForExit(churn);
        if (fs::exists(dir + DataHandler::kIntFile)) {
            EXPECT_TRUE(loadAndCheck(dir)) << "after kill " << kill;
        } else {
            OpenedStore fresh(dir);
        }
        int temporaries = 0;
        EXPECT_EQ(strayFiles(dir, temporaries), std::vector<std::string>{}) << "after kill " << kill;
        fs::remove_all(dir);
    }
}

}  // namespace
}  // namespace game
