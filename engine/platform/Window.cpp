#include "engine/platform/Window.h"

#include <SDL.h>

#include <cstdlib>

namespace eng {

namespace {

void withSdlError(std::string* error, const std::string& what) {
    if (error)
        *error = what + ": " + SDL_GetError();
}

}  // namespace

std::unique_ptr<Window> Window::open(const WindowConfig& config, std::string* error) {
    if (!startVideo(config, error))
        return nullptr;
    std::unique_ptr<Window> window = create(config, error);
    if (!window || !window->makeContext(config, error))
        return nullptr;
    return window;
}

bool Window::startVideo(const WindowConfig& config, std::string* error) {
    if (config.offscreen)
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // Our own ES 3 context through EGL everywhere, the way phones and browsers get theirs.
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    // SDL synthesises no doubles of either: the first finger drives the mouse here, in feed(), where the
    // touch list and the mouse can be kept from counting one finger twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Real pixels on high-DPI screens (Windows asks for it here; elsewhere the window flag does it), and
    // a phone held upright.
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait PortraitUpsideDown");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0)
        return true;
    withSdlError(error, "cannot start SDL video");
    return false;
}

std::unique_ptr<Window> Window::create(const WindowConfig& config, std::string* error) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
#ifdef __EMSCRIPTEN__
    // The renderer draws straight into the canvas there, which multisamples as its own target would.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 4);
#endif

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.resizable && !config.offscreen)
        flags |= SDL_WINDOW_RESIZABLE;
    std::unique_ptr<Window> window(new Window());
    window->offscreen_ = config.offscreen;
    window->window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       config.width, config.height, flags);
    if (!window->window_) {
        withSdlError(error, "cannot open a window");
        return nullptr;
    }
    return window;
}

bool Window::makeContext(const WindowConfig& config, std::string* error) {
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        withSdlError(error, "cannot create an OpenGL ES 3.0 context");
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    SDL_GL_SetSwapInterval(config.vsync && !config.offscreen ? 1 : 0);
    return true;
}

Window::~Window() {
    // In a browser the page's canvas is the window: it keeps showing the last frame once the run is over,
    // instead of shrinking to nothing.
#ifndef __EMSCRIPTEN__
    if (context_)
        SDL_GL_DeleteContext(context_);
    if (window_)
        SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
#endif
}

Vec2 Window::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void Window::releaseContext() {
    SDL_GL_MakeCurrent(window_, nullptr);
}

bool Window::takeContext(std::string* error) {
    if (SDL_GL_MakeCurrent(window_, context_) == 0)
        return true;
    if (error)
        *error = SDL_GetError();
    return false;
}

void Window::swap() {
#ifndef __EMSCRIPTEN__
    // A browser shows the canvas once the animation frame returns; its swap only asks whether the
    // context was lost, a call into the browser every frame for nothing.
    SDL_GL_SwapWindow(window_);
#endif
}

#ifndef __EMSCRIPTEN__
namespace {

// Message boxes do not wrap their text: a long fault would run off the screen.
std::string wrapped(const std::string& text, size_t width) {
    std::string out;
    size_t lineStart = 0;
    size_t lastSpace = std::string::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] == ' ')
            lastSpace = out.size() - 1;
        if (out.size() - lineStart > width && lastSpace != std::string::npos && lastSpace > lineStart) {
            out[lastSpace] = '\n';
            lineStart = lastSpace + 1;
            lastSpace = std::string::npos;
        }
    }
    return out;
}

}  // namespace
#endif

void Window::showError(const std::string& title, const std::string& message) const {
#ifndef __EMSCRIPTEN__
    constexpr size_t kLineWidth = 60;
    if (!offscreen_)
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), wrapped(message, kLineWidth).c_str(),
                                 window_);
#else
    (void)title;
    (void)message;
#endif
}

Vec2 Window::mousePixels(int x, int y) const {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    Vec2 drawable = drawableSize();
    Vec2 scale(drawable.x / static_cast<float>(std::max(ww, 1)),
               drawable.y / static_cast<float>(std::max(wh, 1)));
    return {static_cast<float>(x) * scale.x, drawable.y - static_cast<float>(y) * scale.y};
}

// Phones number fingers 0, 1, 2... in the order they land, reusing freed numbers; SDL's ids are opaque.
int Window::touchIdFor(int64_t finger) {
    auto it = fingerIds_.find(finger);
    if (it != fingerIds_.end())
        return it->second;
    auto inUse = [&](int id) {
        for (const auto& [sdl, ours] : fingerIds_)
            if (ours == id)
                return true;
        return false;
    };
    int id = 0;
    while (inUse(id))
        ++id;
    fingerIds_[finger] = id;
    return id;
}

WindowEvents Window::pumpEvents(Input& input) {
    input.beginFrame();
    // Fingers that ended last frame free their numbers now.
    for (auto it = fingerIds_.begin(); it != fingerIds_.end();) {
        bool live = false;
        for (const Touch& t : input.touches)
            if (t.fingerId == it->second)
                live = true;
        it = live ? std::next(it) : fingerIds_.erase(it);
    }
    WindowEvents events;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        feed(event, input, events);
    return events;
}

namespace {
int buttonIndex(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

Vec2 fingerPixels(const SDL_Event& event, Vec2 drawable) {
    return {event.tfinger.x * drawable.x, (1.0f - event.tfinger.y) * drawable.y};
}

Touch* findTouch(Input& input, int id) {
    for (Touch& t : input.touches)
        if (t.fingerId == id)
            return &t;
    return nullptr;
}
}  // namespace

// Fingers on a window that loses focus will never report their end: they are cancelled, and held
// buttons are released, so nothing stays pressed.
void Window::loseFocus(Input& input, WindowEvents& events) {
    focused_ = false;
    events.focusLost = true;
    for (Touch& t : input.touches)
        t.phase = TouchPhase::Canceled;
    for (int button = 0; button < 3; ++button)
        input.releaseMouse(button);
}

void Window::fingerDown(int id, Vec2 position, Input& input) {
    if (Touch* t = findTouch(input, id)) {
        t->position = position;
        t->deltaPosition = Vec2(0.0f);
        t->phase = TouchPhase::Began;
    } else {
        input.touches.push_back({id, position, Vec2(0.0f), TouchPhase::Began});
    }
    if (input.mouseFinger < 0 && !input.mouseButton(0)) {
        input.mouseFinger = id;
        input.mousePosition = Vec3(position, 0.0f);
        input.pressMouse(0);
    }
}

void Window::fingerMoved(int id, Vec2 position, Input& input) {
    Touch* t = findTouch(input, id);
    if (!t)
        return;
    t->deltaPosition += position - t->position;
    t->position = position;
    // A finger that landed this frame stays "began" for the frame.
    if (t->phase != TouchPhase::Began)
        t->phase = TouchPhase::Moved;
    if (id == input.mouseFinger)
        input.mousePosition = Vec3(position, 0.0f);
}

void Window::fingerUp(int id, Vec2 position, Input& input) {
    Touch* t = findTouch(input, id);
    if (!t)
        return;
    t->deltaPosition += position - t->position;
    t->position = position;
    t->phase = TouchPhase::Ended;
    if (id == input.mouseFinger) {
        input.mousePosition = Vec3(position, 0.0f);
        input.releaseMouse(0);
    }
}

void Window::feed(const SDL_Event& event, Input& input, WindowEvents& events) {
    Vec2 drawable = drawableSize();
    switch (event.type) {
        case SDL_QUIT:
            events.quit = true;
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
#ifndef __EMSCRIPTEN__
                // A browser page that loses focus is still in view (and a headless one may never have
                // it): only hiding the page holds the game there.
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    loseFocus(input, events);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    focused_ = true;
                    events.focusGained = true;
                    break;
#endif
                case SDL_WINDOWEVENT_HIDDEN:
                    loseFocus(input, events);
                    break;
                case SDL_WINDOWEVENT_SHOWN:
                    focused_ = true;
                    events.focusGained = true;
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    events.resized = true;
                    break;
                default:
                    break;
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            loseFocus(input, events);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            focused_ = true;
            events.focusGained = true;
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID)
                break;
            input.mousePosition = Vec3(mousePixels(event.motion.x, event.motion.y), 0.0f);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.which == SDL_TOUCH_MOUSEID)
                break;
            input.mousePosition = Vec3(mousePixels(event.button.x, event.button.y), 0.0f);
            int button = buttonIndex(event.button.button);
            if (event.type == SDL_MOUSEBUTTONDOWN)
                input.pressMouse(button);
            else
                input.releaseMouse(button);
            break;
        }
        case SDL_FINGERDOWN:
            fingerDown(touchIdFor(event.tfinger.fingerId), fingerPixels(event, drawable), input);
            break;
        case SDL_FINGERMOTION:
            fingerMoved(touchIdFor(event.tfinger.fingerId), fingerPixels(event, drawable), input);
            break;
        case SDL_FINGERUP:
            fingerUp(touchIdFor(event.tfinger.fingerId), fingerPixels(event, drawable), input);
            break;
        default:
            break;
    }
}

}  // namespace eng
