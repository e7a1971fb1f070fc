// Plays won levels' Continue in the game's main scene over and over until it is killed, so that a test
// can kill it at any moment of the advance and look at the save set it leaves:
//   continue_churn --data-dir DIR --ledger FILE [--continues N]
// Every level it sets off the core's explosion at once (the victory sequence then runs as in play), presses
// Continue the moment it shows and Play the moment that shows, which loads the next level. The ledger
// gets a line with the progress (see Progress) when it starts and after every press of Continue, before
// the frame that saves it ends, so every set the game saves must be one of the ledger's lines. With
// --continues it quits as the game does after the Nth Continue. Exit code 1 if the progress ever moved
// without a Continue.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/GameComponents.h"
#include "core/DataHandler.h"
#include "core/Hub.h"
#include "engine/math/Random.h"
#include "engine/platform/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Node.h"
#include "engine/ui/UIScreen.h"
#include "tools/ProgressLedger.h"

namespace {

using game::Progress;

constexpr double kFrameDelta = 1.0 / 30.0;

int usage() {
    std::fprintf(stderr, "usage: continue_churn --data-dir DIR --ledger FILE [--continues N]\n");
    return 2;
}

// Appends whole lines with one write each, so a kill leaves at most the last line cut short.
class Ledger {
  public:
    explicit Ledger(const std::string& path)
        : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644)) {}
    ~Ledger() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    void add(const Progress& progress) {
        std::string line = progress.line() + "\n";
        if (::write(fd_, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            std::fprintf(stderr, "continue_churn: the ledger could not be written\n");
    }

  private:
    int fd_;
};

}  // namespace

int main(int argc, char** argv) {
    std::string dataDir, ledgerPath;
    long continues = -1;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string option = argv[i];
        if (option == "--data-dir")
            dataDir = argv[i + 1];
        else if (option == "--ledger")
            ledgerPath = argv[i + 1];
        else if (option == "--continues")
            continues = std::strtol(argv[i + 1], nullptr, 10);
        else
            return usage();
    }
    if (dataDir.empty() || ledgerPath.empty() || argc % 2 == 0)
        return usage();
    Ledger ledger(ledgerPath);
    if (!ledger.ok()) {
        std::fprintf(stderr, "continue_churn: cannot open the ledger %s\n", ledgerPath.c_str());
        return 2;
    }

    eng::Log::setKeepLimit(64);
    eng::Random::shared().seed(static_cast<unsigned>(::getpid()));
    eng::EngineConfig config;
    config.fixedDelta = kFrameDelta;
    config.dataDir = dataDir;
    config.contentDir = COREBREAKER_CONTENT_DIR;
    eng::Engine engine(config, game::gameComponentRegistry());
    engine.loadSceneNow("Main");

    Progress last = Progress::of(*game::DataHandler::Instance());
    ledger.add(last);
    bool won = false;
    for (long pressed = 0; continues < 0 || pressed < continues;) {
        uint64_t loads = engine.sceneLoads();
        engine.step();
        auto store = game::DataHandler::Instance();
        if (!(Progress::of(*store) == last)) {
            std::fprintf(stderr, "continue_churn: the progress moved without a Continue: %s, then %s\n",
                         last.line().c_str(), Progress::of(*store).line().c_str());
            return 1;
        }
        // What the core's block announces when it breaks, once the level's listeners are there: a scene
        // loaded at the end of this frame starts in the next one.
        if (engine.sceneLoads() != loads) {
            won = false;
        } else if (!won) {
            game::Hub::emit(game::HubEvent::CoreExplosionBegin);
            won = true;
        }
        eng::UIScreen& ui = engine.scene().service<eng::UIScreen>();
        if (ui.click("ContinueButton")) {
            last = Progress::of(*store);
            ledger.add(last);
            ++pressed;
        } else {
            ui.click("PlayButton");
        }
    }
    engine.quit();
    return 0;
}
