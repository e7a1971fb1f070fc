// The autoplay bot's own cost per frame: its look at the scene, its decisions and its column searches, timed
// around its before-frame hook while it plays the first levels of a fresh game headless on the virtual
// clock. In the browser the bot runs inside the frame a phone measures, so its worst frame counts as much
// as the game's. Each level's line gives the bot's median, 99th percentile and worst frame, with the
// level's outcome and game time (to check that its play stayed as good).
//
//   bench_bot [--levels N]
//
// N is how many levels are played from a first launch (default 12, the whole list).

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/GameComponents.h"
#include "autoplay/AutoplayBot.h"
#include "engine/math/Random.h"
#include "engine/scene/Engine.h"
#include "engine/time/WallClock.h"

namespace game {
namespace {

namespace fs = std::filesystem;

constexpr double kFrameDelta = 1.0 / 60.0;
constexpr unsigned kSeed = 1;

struct Spread {
    double median = 0.0;
    double p99 = 0.0;
    double worst = 0.0;
};

Spread spreadOf(std::vector<double> values) {
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    auto at = [&](double share) {
        size_t rank = static_cast<size_t>(share * static_cast<double>(values.size()) + 0.999999);
        return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
    };
    return {at(0.5), at(0.99), values.back()};
}

void printLine(const std::string& name, const std::vector<double>& costs, const std::string& outcome) {
    Spread spread = spreadOf(costs);
    std::printf("%-10s %6zu frames  bot median %.4f ms  p99 %.4f ms  worst %.3f ms  %s\n", name.c_str(),
                costs.size(), spread.median * 1e3, spread.p99 * 1e3, spread.worst * 1e3, outcome.c_str());
}

std::string outcomeOf(const LevelReport& report) {
    char line[96];
    std::snprintf(line, sizeof line, "%s in %.2f s", outcomeName(report.outcome), report.seconds);
    return line;
}

int run(int levels) {
    std::string dir = (fs::temp_directory_path() / "corebreaker-bench-bot-XXXXXX").string();
    if (!mkdtemp(dir.data()))
        throw std::runtime_error("cannot make a temporary folder");
    eng::EngineConfig config;
    config.fixedDelta = kFrameDelta;
    config.dataDir = dir;
    config.headless = true;
    std::vector<double> all;
    {
        eng::Engine engine(config, gameComponentRegistry());
        eng::Random::shared().seed(kSeed);
        engine.loadSceneNow("Main");
        auto bot = std::make_shared<AutoplayBot>(engine, levels);
        std::vector<double> level;
        engine.beforeFrame = [&] {
            double started = eng::wallSeconds();
            bot->beforeFrame();
            level.push_back(eng::wallSeconds() - started);
        };
        size_t reported = 0;
        const long lastFrame = static_cast<long>(levels * (AutoplayBot::kGiveUpAfter + 60.0) / kFrameDelta);
        for (long frame = 0; !bot->done() && frame < lastFrame; ++frame) {
            engine.input().beginFrame();
            engine.step();
            if (bot->reports().size() > reported) {
                const LevelReport& report = bot->reports()[reported++];
                printLine("level " + std::to_string(report.level), level, outcomeOf(report));
                all.insert(all.end(), level.begin(), level.end());
                level.clear();
            }
        }
        engine.quit();
    }
    printLine("all", all, "");
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return 0;
}

}  // namespace
}  // namespace game

int main(int argc, char** argv) {
    int levels = 12;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--levels" && i + 1 < argc) {
            levels = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: bench_bot [--levels N]\n");
            return 2;
        }
    }
    if (levels <= 0) {
        std::fprintf(stderr, "bench_bot: --levels wants a positive number\n");
        return 2;
    }
    return game::run(levels);
}
