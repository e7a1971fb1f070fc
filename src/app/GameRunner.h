#pragma once
// Runs the game as the command line asks: builds the engine with every component type, loads the scene,
// steps frames (in a window, or headless), and writes the dump and the screenshot at the end.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/CommandLine.h"
#include "app/StateDump.h"
#include "engine/platform/InputScriptPlayer.h"
#include "engine/platform/MainLoop.h"

namespace eng {
class Engine;
class Renderer;
class RendererWarmUp;
class SceneLoading;
class Window;
}  // namespace eng

namespace game {

class AutoplayBot;

class GameRunner {
  public:
    explicit GameRunner(Options options);
    ~GameRunner();
    GameRunner(const GameRunner&) = delete;
    GameRunner& operator=(const GameRunner&) = delete;

    // The whole run in a plain loop. Returns the process exit code: 0 on success, 1 when the content or
    // a file fails, 2 for bad input.
    int run();

    // The same run in steps, for a host that makes one frame at a time (a browser's animation frames):
    // start() once (0 when the game runs, else the exit code and no frames), frame() until it says
    // Stop, then finish() for the exit code. The first frames are the start-up's: each warms up the
    // renderer or loads pieces of the scene for a slice of the frame and hands the thread back, so that
    // a page stays alive.
    int start();
    eng::LoopStep frame();
    int finish();

    // After run(), for benchmarks and tools.
    const AutoplayBot* bot() const { return bot_.get(); }
    // Wall time from the start of run() to the end of the first frame.
    double startupSeconds() const { return startupSeconds_; }
    // The draw figures of the last frame.
    RendererFigures rendererFigures();

  private:
    int prepare();
    bool contentFolderReady() const;
    void makeBot();
    bool needsPictures() const;
    eng::LoopStep openWindowStep();
    void makeRenderer();
    void hookFrame();
    void hookRender();
    bool startingUp() const { return windowStep_ != WindowStep::Open || loading_ || uploadingAhead_; }
    eng::LoopStep startUpSlice();
    eng::LoopStep startUpStep();
    eng::LoopStep advanceFirstStep();
    void timeAheadLogic(const std::function<void()>& part);
    void endWarmUp();
    enum class Platform { Run, Paused, Quit };
    Platform pumpPlatform();
    bool runOver() const;
    bool stepTimed();
    void waitOutFrame();
    int writeResults();
    void reportFault(const std::string& what);
    int logFileFailed();
    void writeDumpForPage();

    // Start-up steps run in slices of this long, each a task of the page's with the longest step on
    // top; a task over 50 ms is one a phone's player feels.
    static constexpr double kSliceSeconds = 0.010;
    // A frame's starts (a planet's build among them) run in pieces of this long.
    static constexpr double kStartPieceSeconds = 0.004;

    const Options options_;
    std::unique_ptr<eng::Engine> engine_;
    std::unique_ptr<eng::Window> window_;
    // The window opens in start-up steps of its own, before the scene loads (it sizes the screen).
    enum class WindowStep { Video, Window, Context, Renderer, Open } windowStep_ = WindowStep::Open;
    std::unique_ptr<eng::Renderer> renderer_;
    // Until the first frame is drawn: the driver's warm-up while the scene loads.
    std::unique_ptr<eng::RendererWarmUp> warmUp_;
    // Until the scene is built.
    std::unique_ptr<eng::SceneLoading> loading_;
    // Then until what its first frame draws is on the GPU.
    bool uploadingAhead_ = false;
    // How far the first frame's logic ran as pieces of the start-up; once it has, its drawing is due.
    enum class FirstStep { None, Starting, Started, Updated } firstStep_ = FirstStep::None;
    bool stepBegun_ = false;
    double aheadLogicSeconds_ = 0.0;
    std::optional<eng::InputScriptPlayer> script_;
    std::shared_ptr<AutoplayBot> bot_;
    int framesDone_ = 0;
    bool targetCheckDue_ =
        false;         // the frame targets' check comes with the next call, off the display's frames
    int failure_ = 0;  // the exit code of a run that a fault ended
    double renderSeconds_ = 0.0;
    double logicStarted_ = 0.0;  // when this frame's timed game logic began (after the bot)
    double startupSeconds_ = 0.0;
    double runStarted_ = 0.0;
    double nextFrameAt_ = 0.0;
};

// Runs the game through the platform's main loop (see eng::runMainLoop: in a browser this returns at
// once and the game goes on in the browser's frames).
int runGame(const Options& options);

}  // namespace game
