#pragma once
// The platform window: SDL2 with an OpenGL ES 3.0 context through EGL. A desktop window in portrait
// (resizable, high-DPI aware), or an off-screen one on SDL's `offscreen` driver with Mesa's software
// renderer, for pictures on machines without a display. Headless runs never make one.
//
// Each frame, pumpEvents() turns SDL's events into eng::Input: positions become pixels of the drawable
// with the origin at the bottom-left corner (y up, so vertical motion flips sign), mouse buttons
// 0 left / 1 right / 2 middle, fingers become touches with small ids, per-frame deltas and phases, and the
// first finger down also drives the primary mouse button (see Input::mouseFinger). A window that goes into
// the background (focus lost natively, the page hidden in a browser) cancels its touches.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/math/Math.h"
#include "engine/platform/Input.h"

struct SDL_Window;
union SDL_Event;

namespace eng {

struct WindowConfig {
    std::string title = "Corebreaker";
    int width = 450;  // window units (points on high-DPI screens); pixels when offscreen
    int height = 800;
    bool offscreen = false;
    bool resizable = true;
    bool vsync = true;
};

// What happened to the window during one pumpEvents().
struct WindowEvents {
    bool quit = false;
    bool focusLost = false;
    bool focusGained = false;
    bool resized = false;
};

class Window {
  public:
    // Opens the window and makes its GL context current. Returns nullptr and fills `error` on failure.
    static std::unique_ptr<Window> open(const WindowConfig& config, std::string* error = nullptr);
    // The same in three steps, for a host that hands the thread back between them (a browser's page, where
    // each takes tens of milliseconds on a slow phone): SDL's video, the window, then its context.
    static bool startVideo(const WindowConfig& config, std::string* error = nullptr);
    static std::unique_ptr<Window> create(const WindowConfig& config, std::string* error = nullptr);
    bool makeContext(const WindowConfig& config, std::string* error = nullptr);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Calls input.beginFrame(), then feeds this frame's events.
    WindowEvents pumpEvents(Input& input);
    // Shows the frame drawn since the last swap.
    void swap();
    // Tells the player why the game stops, and waits until they close the message. An off-screen window
    // shows nothing; in a browser the page tells it instead.
    void showError(const std::string& title, const std::string& message) const;

    // The GL context is current on one thread at a time: let go of it on this thread, then take it on
    // another. takeContext() is false (with `error` set) when the context cannot be made current.
    void releaseContext();
    bool takeContext(std::string* error = nullptr);

    // Size of the GL drawable in pixels (larger than the window size on high-DPI screens).
    Vec2 drawableSize() const;
    bool hasFocus() const { return focused_; }
    bool offscreen() const { return offscreen_; }

  private:
    Window() = default;
    void feed(const SDL_Event& event, Input& input, WindowEvents& events);
    void loseFocus(Input& input, WindowEvents& events);
    Vec2 mousePixels(int x, int y) const;
    int touchIdFor(int64_t finger);
    void fingerDown(int id, Vec2 position, Input& input);
    void fingerMoved(int id, Vec2 position, Input& input);
    void fingerUp(int id, Vec2 position, Input& input);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool offscreen_ = false;
    bool focused_ = true;
    std::map<int64_t, int> fingerIds_;
};

}  // namespace eng
