#include "app/GameRunner.h"

#include <cstdio>
#include <memory>

#include "app/StateDump.h"
#include "core/GameComponents.h"
#include "engine/math/Random.h"
#include "engine/platform/Log.h"
#include "engine/scene/Engine.h"

namespace game {

namespace {

eng::EngineConfig engineConfig(const Options& options) {
    eng::EngineConfig config;
    config.fixedDelta = options.dt;
    config.dataDir = options.dataDir;
    config.headless = options.headless;
    config.screenSize =
        options.size.value_or(options.headless ? eng::Vec2(1080.0f, 1920.0f) : eng::Vec2(450.0f, 800.0f));
    return config;
}

// The command line's switches reach the scene as field values of its components.
void applySwitches(const Options& options, eng::Content& content) {
    if (options.resetData)
        content.overrideField("DataHandler", "resetData", true, true);
    if (options.noPlayer)
        content.overrideField("GameHandler", "noPlayer", true, false);
    if (options.drillMode)
        content.overrideField("GameHandler", "useDynamite", false, false);
}

}  // namespace

int runGame(const Options& options) {
    // A player at a window sees the log on the terminal; headless runs keep it for --log and --dump.
    eng::Log::setEcho(!options.headless);
    if (!options.logFile.empty() && !eng::Log::openFile(options.logFile)) {
        std::fprintf(stderr, "corebreaker: cannot write the log file \"%s\"\n", options.logFile.c_str());
        return 2;
    }
    if (options.seed)
        eng::Random::shared().seed(*options.seed);

    eng::Engine engine(engineConfig(options), gameComponentRegistry());
    if (!engine.content().sceneExists(options.scene)) {
        std::fprintf(stderr, "corebreaker: no scene named \"%s\"\n", options.scene.c_str());
        return 2;
    }
    applySwitches(options, engine.content());
    try {
        engine.loadSceneNow(options.scene);
        for (int frame = 0; options.frames < 0 || frame < options.frames; ++frame)
            engine.step();
    } catch (const eng::ContentError& e) {
        std::fprintf(stderr, "corebreaker: %s\n", e.what());
        return 1;
    }
    engine.quit();

    if (!options.dump.empty() && !writeStateDump(options.dump, engine, {})) {
        std::fprintf(stderr, "corebreaker: cannot write the dump \"%s\"\n", options.dump.c_str());
        return 1;
    }
    return 0;
}

}  // namespace game
