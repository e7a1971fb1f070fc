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
// display frame idle. The browser's own timing is asked each time rather than remembered: SDL sets it
// too (its swap interval, when the GL context is made), behind the loop's back.
void runNextCallBy(LoopStep step) {
    const int wanted = step == LoopStep::Busy ? EM_TIMING_SETIMMEDIATE : EM_TIMING_RAF;
    int mode = 0;
    int value = 0;
    emscripten_get_main_loop_timing(&mode, &value);
    if (mode == wanted && (wanted != EM_TIMING_RAF || value == 1))
        return;
    emscripten_set_main_loop_timing(wanted, wanted == EM_TIMING_RAF ? 1 : 0);
}

void browserFrame(void* arg) {
    auto* loop = static_cast<Loop*>(arg);
    LoopStep step = loop->frame();
    if (step != LoopStep::Stop) {
        runNextCallBy(step);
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
