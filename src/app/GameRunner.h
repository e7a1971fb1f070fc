#pragma once
// Runs the game as the command line asks: builds the engine with every component type, loads the scene,
// steps frames (in a window, or headless), and writes the dump and the screenshot at the end.

#include <memory>
#include <optional>

#include "app/CommandLine.h"
#include "app/StateDump.h"
#include "engine/platform/InputScriptPlayer.h"

namespace eng {
class Engine;
class Renderer;
class Window;
}  // namespace eng

namespace game {

class AutoplayBot;

class GameRunner {
  public:
    explicit GameRunner(const Options& options);
    ~GameRunner();
    GameRunner(const GameRunner&) = delete;
    GameRunner& operator=(const GameRunner&) = delete;

    // Returns the process exit code: 0 on success, 1 when the content or a file fails, 2 for bad input.
    int run();

    // After run(), for benchmarks and tools.
    const AutoplayBot* bot() const { return bot_.get(); }
    // Wall time from the start of run() to the end of the first frame.
    double startupSeconds() const { return startupSeconds_; }
    // The draw figures of the last frame.
    RendererFigures rendererFigures();

  private:
    int prepare();
    void makeBot();
    bool needsPictures() const;
    bool openWindow();
    void hookFrame();
    bool pumpPlatform();
    void loop();
    void stepTimed();
    int finish();

    const Options& options_;
    std::unique_ptr<eng::Engine> engine_;
    std::unique_ptr<eng::Window> window_;
    std::unique_ptr<eng::Renderer> renderer_;
    std::optional<eng::InputScriptPlayer> script_;
    std::shared_ptr<AutoplayBot> bot_;
    double renderSeconds_ = 0.0;
    double botSeconds_ = 0.0;
    double startupSeconds_ = 0.0;
    double runStarted_ = 0.0;
};

// GameRunner(options).run().
int runGame(const Options& options);

}  // namespace game
