// Saves as fast as it can through the game's store until it is killed, so that a test can kill it at
// any moment of a save and look at what is left:
//   save_churn --data-dir DIR [--frames N]
// It opens the store on DIR as the game does (loading the set there, or writing the initial one), then
// steps frames from the one after the loaded level, each changing five values in four files (see
// ChurnState). With --frames it quits as the game does after frame N.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/GameComponents.h"
#include "core/DataHandler.h"
#include "engine/platform/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Node.h"
#include "tools/ChurnState.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: save_churn --data-dir DIR [--frames N]\n");
    return 2;
}

void changeValues(game::DataHandler& store, int frame) {
    using game::DataType;
    game::ChurnState state = game::ChurnState::afterFrame(frame);
    store.SetData(DataType::Level, state.level);
    store.SetData(DataType::Coins, state.coins);
    store.SetData(DataType::UniverseScale, state.scale);
    store.SetData(DataType::UniverseOffset, state.offset);
    store.SetData(DataType::FastBoot, state.fastBoot);
}

}  // namespace

int main(int argc, char** argv) {
    std::string dataDir;
    long frames = -1;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string option = argv[i];
        if (option == "--data-dir")
            dataDir = argv[i + 1];
        else if (option == "--frames")
            frames = std::strtol(argv[i + 1], nullptr, 10);
        else
            return usage();
    }
    if (dataDir.empty() || argc % 2 == 0)
        return usage();

    // Every save logs a line; an endless run must not keep them all.
    eng::Log::setKeepLimit(64);
    eng::EngineConfig config;
    config.fixedDelta = 0.1;
    config.dataDir = dataDir;
    eng::Engine engine(config, game::gameComponentRegistry());
    auto hub = std::make_shared<eng::Node>("Hub");
    auto& store = hub->addComponent<game::DataHandler>();
    engine.scene().add(hub);

    for (int frame = store.GetInt(game::DataType::Level) + 1; frames < 0 || frame <= frames; ++frame) {
        changeValues(store, frame);
        engine.step();
    }
    engine.quit();
    return 0;
}
