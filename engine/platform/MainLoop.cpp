#include "engine/platform/MainLoop.h"

#include <SDL.h>

#include <memory>
#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace eng {

namespace {

struct Loop {
    std::function<LoopStep()> frame;
    std::function<int()> finish;
    bool busy = false;  // the browser's loop runs off posted messages rather than animation frames
};

#ifdef __EMSCRIPTEN__
// Taken back from the browser's main loop, which held it since runMainLoop().
void finishInBrowser(void* arg) {
    std::unique_ptr<Loop> owned(static_cast<Loop*>(arg));
    int code = owned->finish();
    owned.reset();
    EM_ASM(
        {
            if (Module.onGameExit)
                Module.onGameExit($0);
        },
        code);
}

// Work that draws nothing need not wait for the display: a message posted to the page runs after what
// the page has queued (input, its own painting), so it keeps the page alive without leaving most of each
// display frame idle.
void runNextCallBy(Loop& loop, LoopStep step) {
    const bool busy = step == LoopStep::Busy;
    if (busy == loop.busy)
        return;
    loop.busy = busy;
    if (busy)
        emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
    else
        emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
}

void browserFrame(void* arg) {
    auto* loop = static_cast<Loop*>(arg);
    LoopStep step = loop->frame();
    if (step != LoopStep::Stop) {
        runNextCallBy(*loop, step);
        return;
    }
    emscripten_cancel_main_loop();
    // In a task of its own: taking the game down (writing its results, freeing the scene and the GPU's
    // copies) is no frame, and would hold up the page's last animation frame by tens of milliseconds.
    emscripten_async_call(finishInBrowser, loop, 0);
}
#endif

}  // namespace

int runMainLoop(std::function<LoopStep()> frame, std::function<int()> finish) {
    auto loop = std::make_unique<Loop>(Loop{std::move(frame), std::move(finish)});
#ifdef __EMSCRIPTEN__
    // The browser's main loop owns the functions until the last frame (see browserFrame). Frames come
    // with the display's refresh (requestAnimationFrame), which also stops while the page is hidden.
    emscripten_set_main_loop_arg(browserFrame, loop.release(), 0, 0);
    return 0;
#else
    constexpr Uint32 kIdleSleepMs = 50;
    for (;;) {
        LoopStep step = loop->frame();
        if (step == LoopStep::Stop)
            break;
        if (step == LoopStep::Idle)
            SDL_Delay(kIdleSleepMs);
    }
    return loop->finish();
#endif
}

}  // namespace eng
