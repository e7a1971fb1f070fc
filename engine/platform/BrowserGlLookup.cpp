// The browser's GL lookup by name, in place of emscripten's own. Its lookup knows every WebGL function
// by name, so linking it brings them all into the download (the wasm's name table and 270 script
// functions, 30 kB after compression) although the renderer calls its GL functions directly. Only SDL
// looks functions up by name, to check an extension and read its context's attributes; it is given
// those it asks for and told that nothing else is there.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>

#include <cstring>

namespace {

struct NamedFunction {
    const char* name;
    void* function;
};

// What SDL's GL and EGL code looks up (SDL_GL_ExtensionSupported, SDL_GL_GetAttribute).
const NamedFunction kLookedUp[] = {
    {"glGetString", reinterpret_cast<void*>(&glGetString)},
    {"glGetStringi", reinterpret_cast<void*>(&glGetStringi)},
    {"glGetIntegerv", reinterpret_cast<void*>(&glGetIntegerv)},
    {"glGetError", reinterpret_cast<void*>(&glGetError)},
    {"glBindFramebuffer", reinterpret_cast<void*>(&glBindFramebuffer)},
    {"glGetFramebufferAttachmentParameteriv",
     reinterpret_cast<void*>(&glGetFramebufferAttachmentParameteriv)},
};

}  // namespace

extern "C" void* eglGetProcAddress(const char* name) {
    for (const NamedFunction& known : kLookedUp) {
        if (std::strcmp(known.name, name) == 0)
            return known.function;
    }
    return nullptr;
}
#endif
