// The whole game's figures as a player meets them, on the largest planet (level 12: five shells, 1930
// blocks) with level 1 beside it: the game logic's cost per frame while the autoplay bot plays a level
// headless on the virtual clock (and its worst frame apart from the first, which builds the planet), the
// file writes and syncs made on the frame's thread and on the save writer's, the draw calls, triangles and
// instances the renderer plans for the frames of that level, the time to the first frame (in this process,
// and as a whole process with and without GL), the peak memory of a process that played the level, and, from
// bench_planet, the build frame of every level's planet.
//
// A plain program rather than a Google Benchmark: a played level is one long, deterministic run whose
// distribution (median, tail, worst) is the figure, not a loop to repeat.
//
//   bench_game [--game PATH] [--runs N] [--blocks-only]
//
// PATH is the corebreaker binary for the whole-process figures (default: the one built with this
// program); N is how many times each whole-process start-up is timed (default 7); --blocks-only plays just
// the grown planets (the frame's cost against the number of blocks).

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/GameComponents.h"
#include "app/GameRunner.h"
#include "autoplay/AutoplayBot.h"
#include "core/Hub.h"
#include "engine/math/Random.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/Log.h"
#include "engine/render/RenderCollector.h"
#include "engine/scene/Content.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Node.h"
#include "engine/time/WallClock.h"
#include "planet/PlanetCreator.h"

extern char** environ;

namespace game {
namespace {

namespace fs = std::filesystem;

constexpr double kFrameDelta = 1.0 / 60.0;
// A 60 Hz display's frame.
constexpr double kFrameBudget = 1.0 / 60.0;
constexpr const char* kMainScene = "Main";
// The saved state that starts the game on its last level: universe size 6, level index 11, universe
// level 0, no coins.
constexpr const char* kLastLevelInts = R"({"keys":[3,0,6,1],"values":[6,11,0,0]})";
constexpr unsigned kSeed = 1;
constexpr int kWorstFramesShown = 5;

// ----------------------------------------------------------------------------------------------------
// Figures

struct Spread {
    double median = 0.0;
    double p99 = 0.0;
    double worst = 0.0;
};

// Nearest-rank percentile of sorted values.
double percentile(const std::vector<double>& sorted, double share) {
    if (sorted.empty())
        return 0.0;
    size_t rank = static_cast<size_t>(share * static_cast<double>(sorted.size()) + 0.999999);
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

Spread spreadOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    if (values.empty())
        return {};
    return {percentile(values, 0.5), percentile(values, 0.99), values.back()};
}

double medianOf(std::vector<double> values) {
    return spreadOf(std::move(values)).median;
}

double ms(double seconds) {
    return seconds * 1000.0;
}

// ----------------------------------------------------------------------------------------------------
// Data directories: a first launch's files, and the same with the last level saved as the current one.

class DataDirs {
  public:
    DataDirs() {
        std::string pattern = (fs::temp_directory_path() / "corebreaker-bench-game-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary folder");
        root_ = pattern;
        writeLastLevelTemplate();
    }
    ~DataDirs() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    DataDirs(const DataDirs&) = delete;
    DataDirs& operator=(const DataDirs&) = delete;

    // An empty folder, as a first launch finds it.
    std::string fresh() {
        fs::path dir = root_ / ("run" + std::to_string(++made_));
        fs::create_directories(dir);
        return dir.string();
    }
    // A copy of the saved state that starts on level 12, so no run sees what an earlier one saved.
    std::string lastLevel() {
        std::string dir = fresh();
        fs::copy(lastLevelTemplate_, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        return dir;
    }
    double firstLaunchStartup() const { return firstLaunchStartup_; }

  private:
    // The game writes its five files on the first launch; only the level is changed afterwards.
    void writeLastLevelTemplate() {
        lastLevelTemplate_ = fresh();
        Options options;
        options.headless = true;
        options.frames = 1;
        options.dt = kFrameDelta;
        options.dataDir = lastLevelTemplate_;
        GameRunner runner(options);
        if (runner.run() != 0)
            throw std::runtime_error("the first launch failed");
        firstLaunchStartup_ = runner.startupSeconds();
        std::ofstream(fs::path(lastLevelTemplate_) / "dataInt1.dat", std::ios::trunc) << kLastLevelInts;
    }

    fs::path root_;
    std::string lastLevelTemplate_;
    int made_ = 0;
    double firstLaunchStartup_ = 0.0;
};

// ----------------------------------------------------------------------------------------------------
// The game logic's cost per frame, as the game itself measures it (the bot's thinking taken out).

struct PlayedLevel {
    LevelReport report;
    double startupSeconds = 0.0;
    // File work of the run on the frame's thread and on the save writer's.
    eng::DataDirectory::IoCounts frameIo, writerIo;
};

eng::DataDirectory::IoCounts since(eng::DataDirectory::IoCounts before, eng::DataDirectory::IoCounts now) {
    return {now.writes - before.writes, now.syncs - before.syncs};
}

std::optional<PlayedLevel> playLevel(const std::string& dataDir) {
    Options options;
    options.headless = true;
    options.dt = kFrameDelta;
    options.autoplay = true;
    options.levels = 1;
    options.seed = kSeed;
    options.dataDir = dataDir;
    eng::DataDirectory::IoCounts frameBefore = eng::DataDirectory::otherThreadIo();
    eng::DataDirectory::IoCounts writerBefore = eng::DataDirectory::writerThreadIo();
    GameRunner runner(options);
    runner.run();
    if (!runner.bot() || runner.bot()->reports().empty())
        return std::nullopt;
    return PlayedLevel{runner.bot()->reports().front(), runner.startupSeconds(),
                       since(frameBefore, eng::DataDirectory::otherThreadIo()),
                       since(writerBefore, eng::DataDirectory::writerThreadIo())};
}

// The level's first frame builds its planet, so the worst of the others is what play feels like.
void printFrameCosts(const char* name, const PlayedLevel& played) {
    const std::vector<double>& costs = played.report.frameCosts;
    Spread spread = spreadOf(costs);
    double worstAfterFirst = costs.size() > 1 ? *std::max_element(costs.begin() + 1, costs.end()) : 0.0;
    std::printf(
        "%-34s %6zu frames (%s after %.1f s)   median %.3f ms (%.1f%% of 16.7 ms)   p99 %.3f ms   "
        "worst %.3f ms (%.3f ms after the first)\n",
        name, costs.size(), outcomeName(played.report.outcome), played.report.seconds, ms(spread.median),
        100.0 * spread.median / kFrameBudget, ms(spread.p99), ms(spread.worst), ms(worstAfterFirst));
    std::printf("%-34s frame's thread %ld writes, %ld syncs; save writer's thread %ld writes, %ld syncs\n",
                "  file work of the run", played.frameIo.writes, played.frameIo.syncs, played.writerIo.writes,
                played.writerIo.syncs);
}

// Where the tail is: the slowest frames, with when they happened.
void printWorstFrames(const PlayedLevel& played) {
    const std::vector<double>& costs = played.report.frameCosts;
    std::vector<size_t> order(costs.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    size_t shown = std::min<size_t>(kWorstFramesShown, order.size());
    std::partial_sort(order.begin(), order.begin() + static_cast<long>(shown), order.end(),
                      [&](size_t a, size_t b) { return costs[a] > costs[b]; });
    std::printf("%-34s", "  slowest frames (at s: ms)");
    for (size_t i = 0; i < shown; ++i)
        std::printf("  %.2f: %.2f", static_cast<double>(order[i]) * kFrameDelta, ms(costs[order[i]]));
    std::printf("\n");
}

// ----------------------------------------------------------------------------------------------------
// What the renderer plans for every frame of the level, without GL (the same plan the GL side draws).

struct PlanFigures {
    std::vector<double> drawCalls, triangles, instances, planSeconds;

    void add(eng::RenderCollector& collector, eng::Scene& scene, eng::Vec2 screenSize) {
        double started = eng::wallSeconds();
        const eng::FrameStats& stats = collector.collect(scene, screenSize).stats;
        planSeconds.push_back(eng::wallSeconds() - started);
        drawCalls.push_back(stats.drawCalls);
        triangles.push_back(stats.triangles);
        instances.push_back(stats.instances);
    }
};

// Each frame planned as the game draws it, leaving out what nothing can see, and with every block drawn.
struct PlannedFrames {
    PlanFigures culled, everyBlock;
};

PlannedFrames planEveryFrame(const std::string& dataDir) {
    eng::EngineConfig config;
    config.fixedDelta = kFrameDelta;
    config.dataDir = dataDir;
    config.headless = true;
    eng::Engine engine(config, gameComponentRegistry());
    eng::Random::shared().seed(kSeed);
    engine.loadSceneNow(kMainScene);
    auto bot = std::make_shared<AutoplayBot>(engine, 1);
    eng::RenderCollector collector(engine.content().root());
    eng::RenderCollector everyBlock(engine.content().root());
    everyBlock.setCulling(false);
    PlannedFrames planned;
    engine.beforeFrame = [&] { bot->beforeFrame(); };
    engine.render = [&](eng::Scene& scene) {
        planned.culled.add(collector, scene, engine.screenSize());
        planned.everyBlock.add(everyBlock, scene, engine.screenSize());
    };
    // The bot gives up on a level that has not ended; this only guards against one that never does.
    const long lastFrame = static_cast<long>((AutoplayBot::kGiveUpAfter + 60.0) / kFrameDelta);
    for (long frame = 0; !bot->done() && frame < lastFrame; ++frame) {
        engine.input().beginFrame();
        engine.step();
    }
    engine.quit();
    return planned;
}

void printPlanFigures(const char* title, const PlanFigures& figures) {
    auto line = [](const char* what, const std::vector<double>& values) {
        Spread spread = spreadOf(values);
        std::printf("  %-32s median %9.0f   max %9.0f\n", what, spread.median, spread.worst);
    };
    std::printf("%-34s %6zu frames\n", title, figures.drawCalls.size());
    line("draw calls", figures.drawCalls);
    line("triangles", figures.triangles);
    line("instances", figures.instances);
    Spread plan = spreadOf(figures.planSeconds);
    std::printf("  %-32s median %9.3f   max %9.3f ms\n", "planning it on the CPU", ms(plan.median),
                ms(plan.worst));
}

void printPlannedFrames(const PlannedFrames& planned) {
    printPlanFigures("render plan, level 12", planned.culled);
    printPlanFigures("the same with every block drawn", planned.everyBlock);
}

// ----------------------------------------------------------------------------------------------------
// The same play on larger planets than any level's: level 12's planet with more shells of its outer layout
// laid over it, each 10 % further out, so the frame's cost can be read against the number of blocks.

constexpr const char* kLastPlanet = "planets/Planet12";

eng::EngineConfig headlessConfig(const std::string& dataDir) {
    eng::EngineConfig config;
    config.fixedDelta = kFrameDelta;
    config.dataDir = dataDir;
    config.headless = true;
    return config;
}

// The last planet's shells with `shells` more of its outer layout laid over them, each 10 % further out.
nlohmann::json grownShells(const eng::Content& content, int shells) {
    nlohmann::json layers;
    const nlohmann::json planet = content.readJson(std::string("templates/") + kLastPlanet + ".json");
    for (const nlohmann::json& component : planet.at("components"))
        if (component.at("type") == "PlanetCreator")
            layers = component.at("layerDatas");
    const nlohmann::json outer = layers.at(0);
    double reach = 1.0;
    for (int i = 0; i < shells; ++i) {
        reach *= 1.1;
        nlohmann::json shell = outer;
        for (const char* scaled : {"surfaceScale", "blockScale", "pentaScale"})
            shell[scaled] = shell.at(scaled).get<double>() * reach;
        layers.insert(layers.begin(), shell);
    }
    return layers;
}

// Every planet the engine loads from now on has the grown shells (only the last level is played).
void growPlanets(eng::Engine& engine, int shells) {
    engine.content().overrideField("PlanetCreator", "layerDatas", grownShells(engine.content(), shells),
                                   false);
}

// Builds the last planet with `shells` more shells in a scene of its own and counts its blocks.
size_t builtBlocks(const std::string& dataDir, int shells) {
    eng::Engine engine(headlessConfig(dataDir), gameComponentRegistry());
    growPlanets(engine, shells);
    eng::Scene& scene = engine.resetScene("Count");
    scene.createNode("Hub")->addComponent<Hub>();
    auto built = scene.instantiate(engine.content().loadTemplate(kLastPlanet));
    engine.step();
    return built->getComponent<PlanetCreator>()->blockCount();
}

struct GrownLevel {
    size_t blocks = 0;
    LevelReport report;
};

// Plays the saved last level in `dataDir` with its planet grown by `shells` shells, timing each frame as
// GameRunner does (the bot's own thinking taken out).
std::optional<GrownLevel> playGrownLevel(const std::string& dataDir, int shells) {
    eng::Engine engine(headlessConfig(dataDir), gameComponentRegistry());
    growPlanets(engine, shells);
    eng::Random::shared().seed(kSeed);
    engine.loadSceneNow(kMainScene);
    auto bot = std::make_shared<AutoplayBot>(engine, 1);
    double logicStarted = 0.0;
    engine.beforeFrame = [&] {
        bot->beforeFrame();
        logicStarted = eng::wallSeconds();
    };
    const long lastFrame = static_cast<long>((AutoplayBot::kGiveUpAfter + 60.0) / kFrameDelta);
    size_t blocks = 0;
    for (long frame = 0; !bot->done() && frame < lastFrame; ++frame) {
        engine.input().beginFrame();
        engine.step();
        bot->frameDone(eng::wallSeconds() - logicStarted);
        if (frame == 0)
            if (auto* planet = engine.scene().root().getComponentInChildren<PlanetCreator>())
                blocks = planet->blockCount();
    }
    engine.quit();
    if (bot->reports().empty())
        return std::nullopt;
    return GrownLevel{blocks, bot->reports().front()};
}

void measureFrameCostAgainstBlocks(DataDirs& dirs) {
    std::printf("\ngame logic per frame against the planet's size (level 12's planet, grown)\n");
    const size_t own = builtBlocks(dirs.fresh(), 0);
    const size_t perShell = builtBlocks(dirs.fresh(), 1) - own;
    for (size_t atLeast : {own, size_t{5000}, size_t{10000}}) {
        int shells = static_cast<int>((atLeast - own + perShell - 1) / perShell);
        std::optional<GrownLevel> played = playGrownLevel(dirs.lastLevel(), shells);
        if (!played) {
            std::printf("  the bot reported no level for %zu blocks\n", atLeast);
            continue;
        }
        Spread spread = spreadOf(played->report.frameCosts);
        std::printf(
            "  %6zu blocks   %6zu frames (%s after %.1f s, %d blocks broken)   median %.3f ms (%.2f us per "
            "1000 blocks)   "
            "p99 %.3f ms\n",
            played->blocks, played->report.frameCosts.size(), outcomeName(played->report.outcome),
            played->report.seconds, played->report.blocksBroken, ms(spread.median),
            1e6 * spread.median / static_cast<double>(played->blocks) * 1000.0, ms(spread.p99));
    }
}

// ----------------------------------------------------------------------------------------------------
// The game as a whole process: wall time and peak memory from the kernel's account of the child.

struct ChildRun {
    double wallSeconds = 0.0;
    long peakKilobytes = 0;
    int exitCode = -1;
};

struct Child {
    pid_t pid = -1;
    double started = 0.0;
};

Child startChild(const std::string& game, const std::vector<std::string>& args, bool offscreenWindow) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    if (offscreenWindow)
        env.emplace_back("SDL_VIDEODRIVER=offscreen");
    std::vector<char*> argv{const_cast<char*>(game.c_str())};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    std::fflush(nullptr);
    Child child{-1, eng::wallSeconds()};
    child.pid = fork();
    if (child.pid == 0) {
        // The game's own lines would break up the table.
        if (FILE* devNull = std::fopen("/dev/null", "w")) {
            dup2(fileno(devNull), STDOUT_FILENO);
            dup2(fileno(devNull), STDERR_FILENO);
        }
        execve(game.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    return child;
}

ChildRun waitChild(const Child& child) {
    ChildRun run;
    if (child.pid < 0)
        return run;
    int status = 0;
    rusage usage{};
    if (wait4(child.pid, &status, 0, &usage) != child.pid)
        return run;
    run.wallSeconds = eng::wallSeconds() - child.started;
    run.peakKilobytes = usage.ru_maxrss;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

// How the first frame is reached: without GL; in a window that draws it (the offscreen driver, at the
// headless screen size); or headless with a screenshot, which draws the frame once and writes the PNG.
enum class FirstFrame { Headless, Window, Screenshot };

std::vector<std::string> firstFrameArgs(FirstFrame way, const std::string& dataDir) {
    switch (way) {
        case FirstFrame::Headless:
            return {"--headless", "--frames", "1", "--data-dir", dataDir};
        case FirstFrame::Window:
            return {"--frames", "1", "--size", "1080x1920", "--data-dir", dataDir};
        case FirstFrame::Screenshot:
            return {"--headless",
                    "--frames",
                    "1",
                    "--data-dir",
                    dataDir,
                    "--screenshot",
                    (fs::path(dataDir) / "shot.png").string()};
    }
    return {};
}

std::vector<std::string> playArgs(const std::string& dataDir) {
    return {"--headless", "--dt",   "0.016666666666666666", "--autoplay", "--levels",
            "1",          "--seed", std::to_string(kSeed),  "--data-dir", dataDir};
}

std::vector<std::string> withScreenshot(std::vector<std::string> args, const std::string& dataDir) {
    args.push_back("--screenshot");
    args.push_back((fs::path(dataDir) / "shot.png").string());
    return args;
}

void printStartupRuns(const char* name, const std::vector<ChildRun>& runs) {
    std::vector<double> walls;
    int failures = 0;
    for (const ChildRun& run : runs) {
        walls.push_back(run.wallSeconds);
        failures += run.exitCode != 0;
    }
    std::sort(walls.begin(), walls.end());
    std::printf("%-34s median %7.1f ms   (min %.1f, max %.1f; %zu runs", name, ms(medianOf(walls)),
                ms(walls.front()), ms(walls.back()), runs.size());
    if (failures)
        std::printf(", %d failed", failures);
    std::printf(")\n");
}

std::vector<ChildRun> repeatFirstFrame(const std::string& game, int runs, FirstFrame way, DataDirs& dirs,
                                       bool lastLevel) {
    std::vector<ChildRun> results;
    for (int i = 0; i < runs; ++i) {
        std::string dir = lastLevel ? dirs.lastLevel() : dirs.fresh();
        results.push_back(waitChild(startChild(game, firstFrameArgs(way, dir), way != FirstFrame::Headless)));
    }
    return results;
}

void printPeak(const char* name, const ChildRun& run) {
    std::printf("%-34s %7.1f MB   (the run took %.1f s, exit code %d)\n", name, run.peakKilobytes / 1024.0,
                run.wallSeconds, run.exitCode);
}

// ----------------------------------------------------------------------------------------------------
// The planet build of every level is bench_planet's figure; it is run here, not measured again.

struct PlanetBuild {
    std::string planet;
    double milliseconds = 0.0;
    std::string blocks;
};

std::vector<std::string> splitCsv(const std::string& line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (char c : line) {
        if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted)
            fields.emplace_back();
        else if (c != '\n')
            fields.back() += c;
    }
    return fields;
}

// bench_planet's CSV medians: "BM_BuildPlanet/planets/Planet01/...median",5,0.2168,0.2167,ms,,,,,,32
std::vector<PlanetBuild> planetBuilds(const std::string& planetBench) {
    std::string command = planetBench +
                          " --benchmark_filter=BuildPlanet --benchmark_report_aggregates_only=true"
                          " --benchmark_format=csv 2>/dev/null";
    std::vector<PlanetBuild> builds;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return builds;
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        std::vector<std::string> fields = splitCsv(buffer);
        const std::string& name = fields[0];
        size_t planet = name.find("planets/");
        if (fields.size() < 6 || name.find("_median") == std::string::npos || planet == std::string::npos)
            continue;
        size_t start = planet + std::string("planets/").size();
        double scale = fields[4] == "ms" ? 1.0 : fields[4] == "us" ? 1e-3 : fields[4] == "ns" ? 1e-6 : 1e3;
        builds.push_back({name.substr(start, name.find('/', start) - start),
                          std::atof(fields[2].c_str()) * scale, fields.back()});
    }
    pclose(pipe);
    return builds;
}

void printPlanetBuilds(const std::vector<PlanetBuild>& builds) {
    std::printf("\nplanet build frame of every level (bench_planet, medians)\n");
    for (size_t i = 0; i < builds.size(); ++i)
        std::printf("  %-10s %5s blocks %7.2f ms%s", builds[i].planet.c_str(), builds[i].blocks.c_str(),
                    builds[i].milliseconds, i % 3 == 2 || i + 1 == builds.size() ? "\n" : "   ");
}

// ----------------------------------------------------------------------------------------------------

struct Settings {
    std::string game;
    std::string planetBench;
    int runs = 7;
    bool blocksOnly = false;
};

std::optional<Settings> parse(int argc, char** argv) {
    Settings settings;
    settings.game = COREBREAKER_GAME_BINARY;
    settings.planetBench = COREBREAKER_PLANET_BENCH;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--game" && i + 1 < argc) {
            settings.game = argv[++i];
        } else if (arg == "--blocks-only") {
            settings.blocksOnly = true;
        } else if (arg == "--runs" && i + 1 < argc) {
            settings.runs = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: bench_game [--game PATH] [--runs N] [--blocks-only]\n");
            return std::nullopt;
        }
    }
    return settings;
}

// Returns the level 12 run, whose start-up the start-up table shows.
std::optional<PlayedLevel> measureFrameCosts(DataDirs& dirs) {
    std::printf("game logic per frame (virtual clock, dt 1/60; the bot's thinking and drawing taken out)\n");
    std::optional<PlayedLevel> first = playLevel(dirs.fresh());
    std::optional<PlayedLevel> last = playLevel(dirs.lastLevel());
    if (!first || !last)
        return std::nullopt;
    std::printf("\n");
    printFrameCosts("level 1", *first);
    printFrameCosts("level 12 (1930 blocks)", *last);
    printWorstFrames(*last);
    return last;
}

void measureStartup(const Settings& settings, DataDirs& dirs, const PlayedLevel& lastLevel) {
    std::printf("\nstart-up to the end of the first frame\n");
    std::printf("%-34s %7.1f ms\n", "in-process, first launch", ms(dirs.firstLaunchStartup()));
    std::printf("%-34s %7.1f ms\n", "in-process, level 12", ms(lastLevel.startupSeconds));
    const int runs = settings.runs;
    printStartupRuns("process, headless, first launch",
                     repeatFirstFrame(settings.game, runs, FirstFrame::Headless, dirs, false));
    printStartupRuns("process, headless, level 12",
                     repeatFirstFrame(settings.game, runs, FirstFrame::Headless, dirs, true));
    printStartupRuns("process, GL window, level 12",
                     repeatFirstFrame(settings.game, runs, FirstFrame::Window, dirs, true));
    printStartupRuns("process, GL screenshot, level 12",
                     repeatFirstFrame(settings.game, runs, FirstFrame::Screenshot, dirs, true));
}

void measurePeakMemory(const Settings& settings, DataDirs& dirs) {
    std::printf("\npeak memory (ru_maxrss) of a process that played level 12\n");
    // The two long runs share the machine with nothing but each other; memory does not mind.
    std::string headlessDir = dirs.lastLevel(), windowDir = dirs.lastLevel();
    Child headless = startChild(settings.game, playArgs(headlessDir), false);
    Child window = startChild(settings.game, withScreenshot(playArgs(windowDir), windowDir), true);
    printPeak("headless", waitChild(headless));
    printPeak("headless + GL screenshot", waitChild(window));
}

int run(const Settings& settings) {
    eng::Log::setKeepLimit(64);
    eng::Log::setEcho(false);
    DataDirs dirs;
    if (settings.blocksOnly) {
        measureFrameCostAgainstBlocks(dirs);
        return 0;
    }
    std::optional<PlayedLevel> lastLevel = measureFrameCosts(dirs);
    if (!lastLevel) {
        std::fprintf(stderr, "bench_game: the bot reported no level\n");
        return 1;
    }
    std::printf("\n");
    printPlannedFrames(planEveryFrame(dirs.lastLevel()));
    if (access(settings.planetBench.c_str(), X_OK) == 0)
        printPlanetBuilds(planetBuilds(settings.planetBench));
    if (access(settings.game.c_str(), X_OK) != 0) {
        std::printf("\n(no game binary at %s: start-up and memory skipped)\n", settings.game.c_str());
        measureFrameCostAgainstBlocks(dirs);
        return 0;
    }
    measureStartup(settings, dirs, *lastLevel);
    measurePeakMemory(settings, dirs);
    // Last: a child forked after these runs would count their memory in its peak before it starts the game.
    measureFrameCostAgainstBlocks(dirs);
    return 0;
}

}  // namespace
}  // namespace game

int main(int argc, char** argv) {
    std::optional<game::Settings> settings = game::parse(argc, argv);
    if (!settings)
        return 2;
    try {
        return game::run(*settings);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_game: %s\n", e.what());
        return 1;
    }
}
