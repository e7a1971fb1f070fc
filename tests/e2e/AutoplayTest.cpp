// The real binary, headless, played by its autoplay bot (and once by an input script that loses the
// first level): what a won, a lost and a resumed level leave in the save files, the switches that change
// how the game is played, and a short run of levels in a row that must end cleanly. Under the sanitizer
// build the binary is the sanitized one, so the run of levels doubles as a leak and UB soak.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "TestEngine.h"
#include "core/DataHandler.h"
#include "core/DataType.h"
#include "e2e/BinaryRun.h"
#include "shop/Price.h"

namespace e2e {
namespace {

using game::DataHandler;
using game::DataType;

struct BotRun {
    int exitCode = -1;
    std::vector<std::string> lines;  // stdout
    std::string errors;              // stderr
};

// A newline at the end of the text adds no empty line: "a\nb\n" gives two lines. parseReport
// relies on this, since it takes the last line for the totals.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Like runBinary, but keeps stdout: the bot prints its reports there.
BotRun runKeepingOutput(const std::string& dir, const std::vector<std::string>& args) {
    // Files rather than pipes: the parent sits in waitpid without reading, and a child that filled
    // a pipe would block forever.
    const std::string out = dir + "/stdout.txt";
    const std::string err = dir + "/stderr.txt";
    pid_t pid = fork();
    if (pid == 0) {
        int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(outFd, STDOUT_FILENO);
        dup2(errFd, STDERR_FILENO);
        // execv wants pointers to writable characters, so the arguments are copied. The copies and
        // the binary's path must stay alive and unchanged until the call, because argv only points
        // into them.
        std::vector<std::string> copy = args;
        std::string binary = COREBREAKER_BINARY;
        std::vector<char*> argv = {binary.data()};
        for (auto& a : copy)
            argv.push_back(a.data());
        // execv finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stream buffers
        // inherited from the test process, and 127 is the shell's code for a command that could
        // not be run.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    BotRun run;
    // A child killed by a signal has no exit status, so it is reported the shell's way, as 128
    // plus the signal: an abort (6) becomes 134. A crash can therefore not pass for exit code 0.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.lines = splitLines(readFile(out));
    run.errors = readFile(err);
    return run;
}

// The save data lives under the given directory, so a second call with the same one resumes where
// the first stopped, and a new directory means a first launch. Extra switches go after the common
// ones.
BotRun autoplay(const std::string& dir, int levels, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {"--headless", "--autoplay",    "--levels",   std::to_string(levels),
                                     "--dt",       "0.0166667",     "--data-dir", dir + "/data",
                                     "--log",      dir + "/log.txt"};
    args.insert(args.end(), extra.begin(), extra.end());
    return runKeepingOutput(dir, args);
}

// The tail shared by both kinds of report line. Its six groups are coins, signed gain, blocks
// broken, then mean, median and worst time; figuresFrom reads them by position, so a group added
// or moved here must be matched there.
const char* const kCoinsAndCosts =
    R"(coins (-?\d+) \(([+-]\d+)\), blocks broken (\d+), game logic per frame (\d+\.\d{3}) ms mean, )"
    R"((\d+\.\d{3}) ms median, (\d+\.\d{3}) ms worst$)";

struct Figures {
    double seconds = 0.0;
    int coins = 0;
    int gain = 0;
    int blocksBroken = 0;
    double meanMs = 0.0;
    double medianMs = 0.0;
    double worstMs = 0.0;
};

// Takes seven groups in a row starting at `first`, which must be the seconds; the tail's six
// follow. A level line starts at 3 and so uses groups 3 to 9, a totals line starts at 4. stoi
// accepts the plus sign that a gain carries.
Figures figuresFrom(const std::smatch& m, size_t first) {
    return {std::stod(m[first]),     std::stoi(m[first + 1]), std::stoi(m[first + 2]),
            std::stoi(m[first + 3]), std::stod(m[first + 4]), std::stod(m[first + 5]),
            std::stod(m[first + 6])};
}

struct LevelLine {
    int level = 0;
    std::string outcome;
    Figures figures;
};

struct TotalsLine {
    int levels = 0;
    int won = 0;
    int failed = 0;
    Figures figures;
};

// regex_match must consume the whole line, so stray text before or after the report makes it fail.
// The pattern is static because building a regex is costly; it is built on the first call only.
std::optional<LevelLine> parseLevelLine(const std::string& line) {
    static const std::regex pattern(std::string(R"(^level (\d+): (won|failed|stuck) in (\d+\.\d{2}) s, )") +
                                    kCoinsAndCosts);
    std::smatch m;
    if (!std::regex_match(line, m, pattern))
        return std::nullopt;
    return LevelLine{std::stoi(m[1]), m[2], figuresFrom(m, 3)};
}

std::optional<TotalsLine> parseTotalsLine(const std::string& line) {
    static const std::regex pattern(
        std::string(R"(^autoplay: (\d+) levels \((\d+) won, (\d+) failed\), (\d+\.\d{2}) s, )") +
        kCoinsAndCosts);
    std::smatch m;
    if (!std::regex_match(line, m, pattern))
        return std::nullopt;
    return TotalsLine{std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), figuresFrom(m, 4)};
}

// A finished run prints one line per level, then the totals; every line must parse.
struct Report {
    std::vector<LevelLine> levels;
    TotalsLine totals;
};

// Uses EXPECT because gtest's ASSERT macros need a function that returns void. A line that does
// not parse is reported and left out, so callers check the number of levels before they index into
// the list.
Report parseReport(const BotRun& run) {
    Report report;
    EXPECT_FALSE(run.lines.empty()) << "the bot printed nothing";
    for (size_t i = 0; i < run.lines.size(); ++i) {
        bool last = i + 1 == run.lines.size();
        if (last) {
            auto totals = parseTotalsLine(run.lines[i]);
            EXPECT_TRUE(totals.has_value()) << "not a totals line: " << run.lines[i];
            if (totals)
                report.totals = *totals;
        } else {
            auto level = parseLevelLine(run.lines[i]);
            EXPECT_TRUE(level.has_value()) << "not a level line: " << run.lines[i];
            if (level)
                report.levels.push_back(*level);
        }
    }
    return report;
}

// A save file holds two parallel arrays, where the key at one index belongs to the value at the
// same index: keys [4, 9] with values [10, 25] give 25 for key 9. A missing key fails the test and
// yields a JSON null, on which the callers' get for a number throws.
nlohmann::json storedValue(const std::string& dir, const char* file, DataType key) {
    nlohmann::json set = readJsonFile(dir + "/data" + file);
    for (size_t i = 0; i < set["keys"].size(); ++i)
        if (set["keys"][i] == static_cast<int>(key))
            return set["values"][i];
    ADD_FAILURE() << file << " has no key " << static_cast<int>(key);
    return nullptr;
}

int storedInt(const std::string& dir, DataType key) {
    return storedValue(dir, DataHandler::kIntFile, key).get<int>();
}

// The log's error lines; the first launch's missing save set is expected and left out.
std::vector<std::string> unexpectedErrors(const std::string& logPath) {
    std::vector<std::string> errors;
    for (const std::string& line : splitLines(readFile(logPath)))
        if (line.starts_with("error: ") && line != "error: There is no save data!")
            errors.push_back(line);
    return errors;
}

TEST(Autoplay, WonLevelAdvancesTheUniverseAndPaysThePriceTag) {
    std::string dir = eng::TestEngine::makeTempDir();
    BotRun run = autoplay(dir, 1);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    Report report = parseReport(run);
    ASSERT_EQ(report.levels.size(), 1u);
    const LevelLine& level = report.levels[0];
    EXPECT_EQ(level.level, 1);
    ASSERT_EQ(level.outcome, "won");

    // The report numbers levels from 1 but the store counts from 0, so winning level 1 leaves 1
    // here, the index of level 2.
    EXPECT_EQ(storedInt(dir, DataType::Level), 1);
    EXPECT_EQ(storedInt(dir, DataType::UniverseLevel), 1);
    EXPECT_NE(storedValue(dir, DataHandler::kFloatFile, DataType::UniverseScale).get<float>(), 1.0f)
        << "the next planet's scale replaces the first launch's 1";
    nlohmann::json offset = storedValue(dir, DataHandler::kVector3File, DataType::UniverseOffset);
    EXPECT_NE(offset, (nlohmann::json{{"x", 0}, {"y", 0}, {"z", 0}})) << "the map moves to the next planet";

    int coins = storedInt(dir, DataType::Coins);
    EXPECT_EQ(level.figures.coins, coins);
    EXPECT_EQ(level.figures.gain, coins) << "a first launch starts with no coins";
    EXPECT_GE(level.figures.gain, game::Price::kBaseReward) << "continue pays the planet's price tag";
    EXPECT_EQ(report.totals.levels, 1);
    EXPECT_EQ(report.totals.won, 1);
    EXPECT_EQ(report.totals.figures.coins, coins);
}

TEST(Autoplay, LostLevelIsRetriedWithTheMinerBackOnThePlanet) {
    // The script blows the miner off the planet, then presses retry; the bot is not involved.
    const std::string script = COREBREAKER_FIXTURES_DIR "/../../docs/failure.txt";
    // Runs the binary for a fixed number of frames and returns the scene dump written at the end.
    // At this step 120 frames are 2 seconds of game time and 420 are 7. Without an input script
    // the miner is left alone, which makes that run the reference.
    auto scripted = [&](const std::string& dir, int frames, const std::string& input) {
        std::vector<std::string> args = {"--headless",       "--frames",   std::to_string(frames), "--dt",
                                         "0.0166667",        "--data-dir", dir + "/data",          "--dump",
                                         dir + "/dump.json", "--log",      dir + "/log.txt"};
        if (!input.empty())
            args.insert(args.end(), {"--input", input});
        RunResult run = runBinary(args);
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        return readJsonFile(dir + "/dump.json");
    };
    std::string startDir = eng::TestEngine::makeTempDir();
    // As long after the level's start as the retried level has run when the script ends: the miner has
    // landed and stands.
    nlohmann::json start = scripted(startDir, 120, "");
    std::string dir = eng::TestEngine::makeTempDir();
    nlohmann::json end = scripted(dir, 420, script);

    EXPECT_TRUE(unexpectedErrors(dir + "/log.txt").empty())
        << "the retry button showed when the script pressed it: " << readFile(dir + "/log.txt");
    auto log = logTexts(end);
    EXPECT_NE(std::find(log.begin(), log.end(), "Game data loaded! 0"), log.end()) << "retry reloads level 1";
    // Still the first level's index: neither the loss nor the retry may count as progress.
    EXPECT_EQ(storedInt(dir, DataType::Level), 0);
    EXPECT_EQ(storedInt(dir, DataType::UniverseLevel), 0);

    const nlohmann::json* startBody = findNode(start["nodes"], "Miner/Body");
    const nlohmann::json* body = findNode(end["nodes"], "Miner/Body");
    // Both pointers are dereferenced below, so a missing node has to end the test here.
    ASSERT_TRUE(startBody && body);
    EXPECT_TRUE((*body)["active"].get<bool>());
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR((*body)["position"][axis].get<float>(), (*startBody)["position"][axis].get<float>(),
                    0.05f)
            << "axis " << axis;
}

TEST(Autoplay, QuittingAfterALevelResumesAtTheNextOne) {
    std::string dir = eng::TestEngine::makeTempDir();
    BotRun first = autoplay(dir, 1);
    ASSERT_EQ(first.exitCode, 0) << first.errors;
    BotRun second = autoplay(dir, 1);
    ASSERT_EQ(second.exitCode, 0) << second.errors;
    Report before = parseReport(first);
    Report after = parseReport(second);
    ASSERT_EQ(before.levels.size(), 1u);
    ASSERT_EQ(after.levels.size(), 1u);
    EXPECT_EQ(after.levels[0].level, 2);
    // Coins minus gain is the balance a level began with: 150 coins with a gain of 50 means it
    // began with 100.
    EXPECT_EQ(after.levels[0].figures.coins - after.levels[0].figures.gain, before.levels[0].figures.coins)
        << "the coins of the first run carry over";
    EXPECT_EQ(storedInt(dir, DataType::Level), 2);
}

// --reset-data starts the run afresh once: the levels it goes on to play keep what they win.
TEST(Autoplay, ResettingTheDataStartsTheRunAfreshOnlyOnce) {
    std::string dir = eng::TestEngine::makeTempDir();
    // This run wins level 1, so that there is stored progress for the reset to forget.
    ASSERT_EQ(autoplay(dir, 1).exitCode, 0);
    BotRun reset = autoplay(dir, 2, {"--reset-data"});
    ASSERT_EQ(reset.exitCode, 0) << reset.errors;
    Report report = parseReport(reset);
    ASSERT_EQ(report.levels.size(), 2u);
    EXPECT_EQ(report.levels[0].level, 1) << "the stored level 2 is forgotten";
    EXPECT_EQ(report.levels[1].level, 2) << "the first level's win is kept";
    EXPECT_EQ(storedInt(dir, DataType::Level), 2);
}

TEST(Autoplay, EachWayOfPlayingWinsTheFirstLevel) {
    const std::vector<std::string> switches = {"--no-player", "--drill-mode"};
    for (const std::string& mode : switches) {
        // A new directory for each switch; in a shared one the second run would resume at level 2.
        std::string dir = eng::TestEngine::makeTempDir();
        BotRun run = autoplay(dir, 1, {mode});
        EXPECT_EQ(run.exitCode, 0) << mode << ": " << run.errors;
        Report report = parseReport(run);
        ASSERT_EQ(report.levels.size(), 1u) << mode;
        EXPECT_EQ(report.levels[0].outcome, "won") << mode << ": " << run.lines[0];
        EXPECT_EQ(storedInt(dir, DataType::Level), 1) << mode;
    }
}

// How many levels the list holds: the guard below plays them all, so a level added to the list is one the
// bot must win too.
int levelsInTheList() {
    // Depends on the level loader being the template's first component. If its levelData is
    // absent, the lookup yields a null of size 0, which the caller's check for more than one level
    // catches.
    nlohmann::json loader =
        readJsonFile(std::string(COREBREAKER_CONTENT_DIR) + "/templates/levels/LevelLoader.json");
    return static_cast<int>(loader["components"][0]["levelData"].size());
}

struct WayOfPlaying {
    const char* name;
    std::vector<std::string> switches;
};

// gtest finds this by its name and argument type and prints the way's name in messages instead of
// the object's bytes.
void PrintTo(const WayOfPlaying& way, std::ostream* out) {
    *out << way.name;
}

class EveryLevelInARow : public testing::TestWithParam<WayOfPlaying> {};

// The guard that every level stays winnable when content changes: from a first launch the bot wins the
// whole list in a row, without a failure or a stuck level, and the run ends cleanly.
TEST_P(EveryLevelInARow, IsWonAndEndsCleanly) {
    const int levels = levelsInTheList();
    ASSERT_GT(levels, 1);
    std::string dir = eng::TestEngine::makeTempDir();
    BotRun run = autoplay(dir, levels, GetParam().switches);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.errors, "") << "a sanitizer report or a refusal";
    EXPECT_EQ(unexpectedErrors(dir + "/log.txt"), std::vector<std::string>{});

    Report report = parseReport(run);
    // Must stop the test on a mismatch, as the loop indexes both the parsed levels and the raw
    // lines up to this count.
    ASSERT_EQ(report.levels.size(), static_cast<size_t>(levels));
    int won = 0;
    int gain = 0;
    int blocks = 0;
    double seconds = 0.0;
    double worst = 0.0;
    for (int i = 0; i < levels; ++i) {
        const LevelLine& level = report.levels[i];
        EXPECT_EQ(level.level, i + 1);
        EXPECT_EQ(level.outcome, "won") << run.lines[i];
        EXPECT_LE(level.figures.meanMs, level.figures.worstMs) << run.lines[i];
        EXPECT_LE(level.figures.medianMs, level.figures.worstMs) << run.lines[i];
        // The comparison adds 1 or 0. These sums are checked against the bot's own totals line
        // after the loop, so the two kinds of report line have to agree.
        won += level.outcome == "won";
        gain += level.figures.gain;
        blocks += level.figures.blocksBroken;
        seconds += level.figures.seconds;
        worst = std::max(worst, level.figures.worstMs);
        // The first level has no predecessor to compare with.
        if (i > 0) {
            EXPECT_EQ(level.figures.coins - level.figures.gain, report.levels[i - 1].figures.coins)
                << "each level starts with the coins the last one left";
        }
    }
    const TotalsLine& totals = report.totals;
    EXPECT_EQ(totals.levels, levels);
    EXPECT_EQ(totals.won, won);
    EXPECT_EQ(totals.won + totals.failed, levels);
    EXPECT_EQ(totals.figures.coins, report.levels.back().figures.coins);
    EXPECT_EQ(totals.figures.gain, gain);
    EXPECT_EQ(totals.figures.blocksBroken, blocks);
    // Times are printed with two decimals, so each can be off by 0.005 from rounding. For ten
    // levels that adds up to at most 0.055 with the total's own rounding, within the 0.1 allowed.
    EXPECT_NEAR(totals.figures.seconds, seconds, 0.01 * levels);
    // The run's worst time is one of the levels' worst times, printed with the same three
    // decimals, so no tolerance is needed.
    EXPECT_DOUBLE_EQ(totals.figures.worstMs, worst);
    EXPECT_EQ(totals.figures.coins, storedInt(dir, DataType::Coins));
    // Past the last level the next one is drawn at random.
    EXPECT_LT(storedInt(dir, DataType::Level), levels);
}

// The last argument names each case after its way of playing, as in
// IsWonAndEndsCleanly/InDrillMode, instead of a bare index. gtest requires such names to be unique
// and made of letters, digits and underscores, so a new way must keep to that.
INSTANTIATE_TEST_SUITE_P(Autoplay, EveryLevelInARow,
                         testing::Values(WayOfPlaying{"WithTheMiner", {}},
                                         WayOfPlaying{"InDrillMode", {"--drill-mode"}},
                                         WayOfPlaying{"WithoutAMiner", {"--no-player"}}),
                         [](const testing::TestParamInfo<WayOfPlaying>& info) { return info.param.name; });

}  // namespace
}  // namespace e2e
