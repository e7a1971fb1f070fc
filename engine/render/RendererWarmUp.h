#pragma once
// Runs Renderer::warmUp() on a thread of its own, with the window's GL context, while the game's thread
// loads the scene and runs the logic of the first frame, which need no GL. wait() (before the first
// render, and at the latest when this goes) brings the context back to the calling thread.
//
//   eng::RendererWarmUp warmUp(*window, *renderer, window->drawableSize());
//   ... load the scene, step the first frame's logic ...
//   warmUp.wait();
//   renderer->render(scene, window->drawableSize());
//
// The browser build has no threads: there stepHereWithoutThread() runs the warm-up on the calling
// thread a piece at a time, each in a start-up step of its own, and wait() runs what is left.

#ifndef __EMSCRIPTEN__
#include <future>
#endif
#include <string>

#include "engine/math/Math.h"

namespace eng {

class Renderer;
class Window;

class RendererWarmUp {
  public:
    RendererWarmUp(Window& window, Renderer& renderer, Vec2 drawableSize);
    ~RendererWarmUp();
    RendererWarmUp(const RendererWarmUp&) = delete;
    RendererWarmUp& operator=(const RendererWarmUp&) = delete;

    // Where the warm-up has no thread of its own, runs a piece of it here now and says true; false when
    // there is nothing to do now (it runs on its thread, it waits for the driver, or it is done).
    bool stepHereWithoutThread();
    // Waits for the warm-up to end and makes the GL context current here again. Later calls do nothing.
    void wait();

  private:
    void warmUpOnThisThread(Renderer& renderer, Vec2 drawableSize);

    Window& window_;
#ifdef __EMSCRIPTEN__
    Renderer& renderer_;
    Vec2 drawableSize_;
#endif
#ifndef __EMSCRIPTEN__
    std::future<void> done_;
#endif
    bool waited_ = false;
    std::string fault_;  // the warm-up thread's, logged by wait()
};

}  // namespace eng
