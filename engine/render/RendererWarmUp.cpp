#include "engine/render/RendererWarmUp.h"

#include <system_error>

#include "engine/platform/Log.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"

namespace eng {

#ifdef __EMSCRIPTEN__
RendererWarmUp::RendererWarmUp(Window& window, Renderer& renderer, Vec2 drawableSize)
    : window_(window), renderer_(renderer), drawableSize_(drawableSize) {}
#else
RendererWarmUp::RendererWarmUp(Window& window, Renderer& renderer, Vec2 drawableSize) : window_(window) {
    window_.releaseContext();
    try {
        done_ = std::async(std::launch::async,
                           [this, &renderer, drawableSize] { warmUpOnThisThread(renderer, drawableSize); });
    } catch (const std::system_error& e) {
        // No thread to spare: the first frame warms the driver up as it draws.
        fault_ = std::string("renderer: no thread for the warm-up (") + e.what() + ")";
        std::promise<void> none;
        none.set_value();
        done_ = none.get_future();
    }
}
#endif

RendererWarmUp::~RendererWarmUp() {
    wait();
}

void RendererWarmUp::warmUpOnThisThread(Renderer& renderer, Vec2 drawableSize) {
    std::string error;
    // Without the context every GL call would be lost, and the renderer would keep names GL never made.
    if (!window_.takeContext(&error)) {
        fault_ = "renderer: the warm-up cannot take the GL context (" + error + "); the first frame warms up";
        return;
    }
    renderer.warmUp(drawableSize);
    window_.releaseContext();
}

bool RendererWarmUp::runHereWithoutThread() {
#ifdef __EMSCRIPTEN__
    if (ranHere_ || waited_)
        return false;
    ranHere_ = true;
    renderer_.warmUp(drawableSize_);
    return true;
#else
    return false;
#endif
}

void RendererWarmUp::wait() {
    if (waited_)
        return;
    waited_ = true;
#ifndef __EMSCRIPTEN__
    done_.wait();
#endif
    if (!fault_.empty())
        Log::info(fault_);
    std::string error;
    if (!window_.takeContext(&error))
        Log::error("renderer: cannot take the GL context back (" + error + ")");
}

}  // namespace eng
