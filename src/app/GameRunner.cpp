#include "app/GameRunner.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "app/GameComponents.h"
#include "app/StateDump.h"
#include "autoplay/AutoplayBot.h"
#include "engine/audio/AudioDevice.h"
#include "engine/math/Random.h"
#include "engine/platform/BrowserPage.h"
#include "engine/platform/InputScriptPlayer.h"
#include "engine/platform/Log.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderCollector.h"
#include "engine/render/Renderer.h"
#include "engine/render/RendererWarmUp.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneLoading.h"
#include "engine/time/WallClock.h"
#include "engine/ui/UIScreen.h"

namespace game {

namespace {

eng::Vec2 screenSize(const Options& options) {
    if (options.size)
        return *options.size;
    return options.headless ? eng::Vec2(1080.0f, 1920.0f) : eng::Vec2(450.0f, 800.0f);
}

eng::WindowConfig windowConfig(const Options& options) {
    eng::WindowConfig config;
    eng::Vec2 size = screenSize(options);
    config.width = static_cast<int>(size.x);
    config.height = static_cast<int>(size.y);
    config.offscreen = options.headless;
    return config;
}

eng::EngineConfig engineConfig(const Options& options) {
    eng::EngineConfig config;
    config.fixedDelta = options.dt;
    config.dataDir = options.dataDir;
    config.contentDir = options.contentDir;
    config.headless = options.headless;
    config.screenSize = screenSize(options);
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

// Presses the shown UI button called `name`, as a finger would.
void clickButton(eng::Scene& scene, const std::string& name) {
    if (!scene.service<eng::UIScreen>().click(name))
        eng::Log::error("Input script: no shown button named \"" + name + "\"");
}

std::optional<eng::Vec2> worldToScreen(eng::Scene& scene, eng::Vec3 world) {
    eng::Camera* camera = eng::Camera::main(scene);
    if (!camera)
        return std::nullopt;
    eng::Vec3 screen = camera->worldToScreenPoint(world);
    if (screen.z <= 0.0f)
        return std::nullopt;
    return eng::Vec2(screen.x, screen.y);
}

}  // namespace

GameRunner::GameRunner(Options options) : options_(std::move(options)) {}

GameRunner::~GameRunner() {
    // The scene goes first, then sound, then GL (the renderer needs the window's context).
    endWarmUp();
    engine_.reset();
    eng::AudioDevice::shutdown();
    renderer_.reset();
    window_.reset();
}

int GameRunner::run() {
    if (int code = start(); code != 0)
        return code;
    for (;;) {
        eng::LoopStep step = frame();
        if (step == eng::LoopStep::Stop)
            break;
        if (step == eng::LoopStep::Idle)
            SDL_Delay(50);
    }
    return finish();
}

int GameRunner::start() {
    runStarted_ = eng::wallSeconds();
    if (int code = prepare(); code != 0)
        return code;
    loading_ = std::make_unique<eng::SceneLoading>(*engine_, options_.scene);
    uploadingAhead_ = needsPictures() && !options_.headless;
    return 0;
}

// A piece of the start-up: the renderer's warm-up where it has no thread of its own, the scene a template
// at a time, then what its first frame draws a mesh or picture at a time. A content fault ends the run as
// it would in the first frame.
eng::LoopStep GameRunner::startUpStep() {
    try {
        if (warmUp_ && warmUp_->stepHereWithoutThread())
            return eng::LoopStep::Next;
        if (loading_) {
            if (loading_->step())
                loading_.reset();
            return eng::LoopStep::Next;
        }
        if (firstStep_ != FirstStep::Updated)
            return advanceFirstStep();
        endWarmUp();
        if (renderer_->uploadAhead(engine_->scene(), engine_->screenSize()))
            uploadingAhead_ = false;
    } catch (const std::exception& e) {
        reportFault(e.what());
        return eng::LoopStep::Stop;
    }
    return eng::LoopStep::Next;
}

// The first frame's starts (the planet's build among them) and its logic as pieces of the start-up, so
// that the uploads ahead see what the first frame draws and the frame itself is left its drawing.
eng::LoopStep GameRunner::advanceFirstStep() {
    if (firstStep_ == FirstStep::None) {
        if (runOver()) {  // a run of no frames starts nothing
            firstStep_ = FirstStep::Updated;
            return eng::LoopStep::Next;
        }
        if (pumpPlatform() == Platform::Quit)
            return eng::LoopStep::Stop;
        firstStep_ = FirstStep::Starting;
        stepBegun_ = true;
    }
    if (firstStep_ == FirstStep::Starting) {
        bool started = false;
        timeAheadLogic([this, &started] { started = engine_->beginStepFor(kStartPieceSeconds); });
        if (started)
            firstStep_ = FirstStep::Started;
        return eng::LoopStep::Next;
    }
    timeAheadLogic([this] { engine_->updateStep(); });
    firstStep_ = FirstStep::Updated;
    return eng::LoopStep::Next;
}

void GameRunner::timeAheadLogic(const std::function<void()>& part) {
    double started = eng::wallSeconds();
    part();
    aheadLogicSeconds_ += eng::wallSeconds() - started;
}

// As many start-up steps as fit in a slice: one step a call would make the start-up as long as its
// number of steps times the page's turn. Until the first frame nothing is drawn, so the next slice
// follows as soon as the page has had its turn (Busy), not at the display's next frame.
eng::LoopStep GameRunner::startUpSlice() {
    // Each of the window's steps is one long browser call (SDL sizing the canvas is 30 ms of a slowed
    // phone): it takes a slice of its own, so that no other piece adds to its task.
    if (windowStep_ != WindowStep::Open) {
        eng::LoopStep step = openWindowStep();
        return step == eng::LoopStep::Next ? eng::LoopStep::Busy : step;
    }
    const double sliceStarted = eng::wallSeconds();
    eng::LoopStep step = eng::LoopStep::Next;
    while (startingUp() && step == eng::LoopStep::Next && eng::wallSeconds() - sliceStarted < kSliceSeconds)
        step = startUpStep();
    return step == eng::LoopStep::Next && startingUp() ? eng::LoopStep::Busy : step;
}

eng::LoopStep GameRunner::frame() {
    if (startingUp())
        return startUpSlice();
    if (runOver())
        return eng::LoopStep::Stop;
    // The frame targets' check waits for the GPU process, which is busy for a while after the first
    // frames with its own first-time work: half a second in, in a task of its own. A call that came with
    // an animation frame hands over to the next task first (Busy), so that no display frame waits for it.
    constexpr int kFramesBeforeTargetCheck = 30;
    if (framesDone_ >= kFramesBeforeTargetCheck && renderer_ && renderer_->frameTargetsUnchecked()) {
        if (!targetCheckDue_) {
            targetCheckDue_ = true;
            return eng::LoopStep::Busy;
        }
        targetCheckDue_ = false;
        renderer_->checkFrameTargets();
        return eng::LoopStep::Next;
    }
    // A frame begun during the start-up, or one whose starts go on (a level's planet), has had its
    // platform's events.
    Platform platform = stepBegun_ || engine_->frameBegun() ? Platform::Run : pumpPlatform();
    if (platform == Platform::Quit)
        return eng::LoopStep::Stop;
    if (platform == Platform::Paused) {
        // Time spent in the background is not game time: the next frame goes on where this one stopped.
        engine_->clock().resync();
        return eng::LoopStep::Idle;
    }
    try {
        if (!stepTimed())
            return eng::LoopStep::Busy;
    } catch (const std::exception& e) {
        reportFault(e.what());
        return eng::LoopStep::Stop;
    }
    if (++framesDone_ == 1) {
        startupSeconds_ = eng::wallSeconds() - runStarted_;
        if (renderer_ && !options_.headless)
            eng::BrowserPage::firstFrameShown();
    }
    if (eng::BrowserPage::takeDumpRequest())
        writeDumpForPage();
    if (eng::Log::fileFailed()) {
        logFileFailed();
        return eng::LoopStep::Stop;
    }
    if (runOver())
        return eng::LoopStep::Stop;
    waitOutFrame();
    return eng::LoopStep::Next;
}

// A display shows a frame every 1/HZ s and the game waits for it, so each frame starts on a processor that
// idled since the last one; timing the game as it runs on a screen needs the same rhythm. A frame that ran
// late is not made up for. (The browser's animation frames pace it already.)
void GameRunner::waitOutFrame() {
#ifndef __EMSCRIPTEN__
    if (options_.pace <= 0)
        return;
    double now = eng::wallSeconds();
    nextFrameAt_ = std::max(nextFrameAt_ + 1.0 / options_.pace, now);
    std::this_thread::sleep_for(std::chrono::duration<double>(nextFrameAt_ - now));
#endif
}

bool GameRunner::runOver() const {
    return (options_.frames >= 0 && framesDone_ >= options_.frames) ||
           (script_ && script_->quitRequested()) || (bot_ && bot_->done());
}

int GameRunner::finish() {
    if (failure_ != 0)
        return failure_;
    engine_->quit();
    int code = 0;
    try {
        code = writeResults();
    } catch (const std::exception& e) {  // content first read for the results (the font, a picture)
        reportFault(e.what());
        return failure_;
    }
    if (!options_.logFile.empty() && !eng::Log::closeFile())
        return logFileFailed();
    return code;
}

// The log the user asked for would be missing lines without a word.
int GameRunner::logFileFailed() {
    std::fprintf(stderr, "corebreaker: cannot write the log file \"%s\"\n", options_.logFile.c_str());
    failure_ = 1;
    return failure_;
}

int GameRunner::prepare() {
    // A player at a window sees the log on the terminal; headless runs keep it for --log and --dump.
    eng::Log::setEcho(!options_.headless);
    if (!options_.logFile.empty() && !eng::Log::openFile(options_.logFile)) {
        std::fprintf(stderr, "corebreaker: cannot write the log file \"%s\"\n", options_.logFile.c_str());
        return 2;
    }
    if (options_.autoplay && !options_.inputScript.empty()) {
        std::fprintf(stderr, "corebreaker: --autoplay and --input cannot be used together\n");
        return 2;
    }
    if (options_.seed)
        eng::Random::shared().seed(*options_.seed);
    if (!options_.inputScript.empty()) {
        try {
            script_.emplace(eng::InputScript::load(options_.inputScript));
        } catch (const eng::InputScriptError& e) {
            std::fprintf(stderr, "corebreaker: %s\n", e.what());
            return 2;
        }
    }

    engine_ = std::make_unique<eng::Engine>(engineConfig(options_), gameComponentRegistry());
    if (!contentFolderReady())
        return options_.contentDir.empty() ? 1 : 2;
    if (!engine_->content().sceneExists(options_.scene)) {
        std::fprintf(stderr, "corebreaker: no scene named \"%s\"\n", options_.scene.c_str());
        return 2;
    }
    applySwitches(options_, engine_->content());
    if (options_.autoplay)
        makeBot();
    if (needsPictures())
        windowStep_ = WindowStep::Video;
    hookFrame();
    return 0;
}

// A content folder that is not there would otherwise show as a missing scene.
bool GameRunner::contentFolderReady() const {
    std::error_code ec;
    const std::string& folder = engine_->content().root();
    if (std::filesystem::is_directory(folder, ec))
        return true;
    std::fprintf(stderr, "corebreaker: no content folder at \"%s\"%s\n", folder.c_str(),
                 options_.contentDir.empty() ? " (pass --content-dir DIR)" : "");
    return false;
}

void GameRunner::makeBot() {
    bot_ = std::make_shared<AutoplayBot>(*engine_, options_.levels);
    bot_->onReport = [](const LevelReport& report) {
        std::printf("%s\n", levelLine(report).c_str());
        std::fflush(stdout);
    };
}

bool GameRunner::needsPictures() const {
    return !options_.headless || !options_.screenshot.empty();
}

// SDL's video, the window, its GL context and the renderer, a start-up step each: on a slow phone each
// is tens of milliseconds of one browser task.
eng::LoopStep GameRunner::openWindowStep() {
    std::string error;
    bool ok = true;
    switch (windowStep_) {
        case WindowStep::Video:
            ok = eng::Window::startVideo(windowConfig(options_), &error);
            windowStep_ = WindowStep::Window;
            break;
        case WindowStep::Window:
            window_ = eng::Window::create(windowConfig(options_), &error);
            ok = window_ != nullptr;
            windowStep_ = WindowStep::Context;
            break;
        case WindowStep::Context:
            ok = window_->makeContext(windowConfig(options_), &error);
            windowStep_ = WindowStep::Renderer;
            break;
        case WindowStep::Renderer:
        case WindowStep::Open:
            makeRenderer();
            windowStep_ = WindowStep::Open;
            break;
    }
    if (ok)
        return eng::LoopStep::Next;
    std::fprintf(stderr, "corebreaker: cannot open a window: %s\n", error.c_str());
    window_.reset();
    failure_ = 1;
    return eng::LoopStep::Stop;
}

void GameRunner::makeRenderer() {
    engine_->setScreenSize(window_->drawableSize());
    renderer_ = std::make_unique<eng::Renderer>(engine_->content().root(), options_.msaa);
    renderer_->collector().setCulling(!options_.drawAll);
    warmUp_ = std::make_unique<eng::RendererWarmUp>(*window_, *renderer_, window_->drawableSize());
    hookRender();
}

void GameRunner::endWarmUp() {
    warmUp_.reset();
}

void GameRunner::hookFrame() {
    if (script_) {
        script_->onClick = [this](const std::string& name) { clickButton(engine_->scene(), name); };
        script_->worldToScreen = [this](eng::Vec3 world) { return worldToScreen(engine_->scene(), world); };
    }
    engine_->beforeFrame = [this] {
        if (script_)
            script_->advance(engine_->input(), engine_->clock().time());
        if (bot_) {
            bot_->beforeFrame();
            // The game logic is timed from here on: the bot's thinking is not the game's, and the clock's
            // tick before it is next to nothing. One reading of the clock less in the timed part matters
            // in the browser (see WallClock.h).
            logicStarted_ = eng::wallSeconds();
        }
    };
}

// Headless runs draw nothing on the way; a screenshot draws the last frame once, at the end.
void GameRunner::hookRender() {
    if (options_.headless)
        return;
    engine_->render = [this](eng::Scene& scene) {
        double started = eng::wallSeconds();
        renderer_->plan(scene, engine_->screenSize());
        endWarmUp();
        renderer_->draw();
        window_->swap();
        renderSeconds_ = eng::wallSeconds() - started;
    };
}

// Feeds the platform's events for the coming frame. A window in the background holds the game still.
GameRunner::Platform GameRunner::pumpPlatform() {
    if (!window_ || options_.headless) {
        engine_->input().beginFrame();
        return Platform::Run;
    }
    eng::WindowEvents events = window_->pumpEvents(engine_->input());
    if (events.resized)
        engine_->setScreenSize(window_->drawableSize());
    if (events.quit)
        return Platform::Quit;
    // A phone may end a game in the background without a word (a hidden page likewise): what is saved
    // goes to disk before the game lets go.
    if (events.focusLost)
        engine_->saveWriter().flush();
    if (events.focusGained)
        engine_->clock().resync();
    return window_->hasFocus() ? Platform::Run : Platform::Paused;
}

// One frame; the bot hears what the game logic cost, its own thinking and the drawing left out.
// False while the frame's starts go on (a level's planet builds in pieces, the page's turn between them).
bool GameRunner::stepTimed() {
    renderSeconds_ = 0.0;
    if (stepBegun_) {
        stepBegun_ = false;
        // The frame's logic ran ahead, in pieces; the uploads between them are no game logic.
        logicStarted_ = eng::wallSeconds() - aheadLogicSeconds_;
        engine_->finishStep();
    } else if (!engine_->stepFor(kStartPieceSeconds)) {
        return false;
    }
    if (bot_)
        bot_->frameDone(std::max(0.0, eng::wallSeconds() - logicStarted_ - renderSeconds_));
    return true;
}

int GameRunner::writeResults() {
    if (bot_) {
        std::printf("%s\n", totalsLine(bot_->reports()).c_str());
        std::fflush(stdout);
    }
    if (!options_.screenshot.empty()) {
        endWarmUp();
        if (options_.headless)
            renderer_->render(engine_->scene(), engine_->screenSize());
        if (!renderer_->writeScreenshot(options_.screenshot)) {
            std::fprintf(stderr, "corebreaker: cannot write the screenshot \"%s\"\n",
                         options_.screenshot.c_str());
            return 1;
        }
    }
    if (!options_.dump.empty() && !writeStateDump(options_.dump, *engine_, rendererFigures())) {
        std::fprintf(stderr, "corebreaker: cannot write the dump \"%s\"\n", options_.dump.c_str());
        return 1;
    }
    if (bot_ && bot_->gaveUp()) {
        std::fprintf(stderr, "corebreaker: the autoplay bot gave up on a level that did not end\n");
        return 1;
    }
    return 0;
}

// A content fault, or anything that escaped a component (the scene names which, and what it was doing),
// ends the run with one message. Nothing is saved after it, so the save set stays as last written.
void GameRunner::reportFault(const std::string& what) {
    eng::Log::error(what);
    std::fprintf(stderr, "corebreaker: %s\n", what.c_str());
    if (window_ && !options_.headless)
        window_->showError("Corebreaker stopped", what);
    failure_ = 1;
}

// A page that reads the game's state (the browser tests) asks for the dump while the game runs.
void GameRunner::writeDumpForPage() {
    if (options_.dump.empty()) {
        eng::Log::error("The page asked for the state dump, but no --dump FILE was given");
        return;
    }
    if (!writeStateDump(options_.dump, *engine_, rendererFigures()))
        eng::Log::error("Cannot write the dump \"" + options_.dump + "\"");
    eng::BrowserPage::dumpWritten();
}

// The last frame's figures; headless runs without GL plan one frame to count them.
RendererFigures GameRunner::rendererFigures() {
    eng::FrameStats stats;
    if (renderer_) {
        stats = renderer_->stats();
    } else {
        eng::RenderCollector collector(engine_->content().root());
        collector.setCulling(!options_.drawAll);
        stats = collector.collect(engine_->scene(), engine_->screenSize()).stats;
    }
    return {stats.drawCalls, stats.triangles, stats.instances};
}

int runGame(const Options& options) {
    auto runner = std::make_shared<GameRunner>(options);
    if (int code = runner->start(); code != 0)
        return code;
    return eng::runMainLoop([runner] { return runner->frame(); }, [runner] { return runner->finish(); });
}

}  // namespace game
