/*
 * Picks the clock at compile time: the page's under Emscripten, steady_clock elsewhere.
 */
#include "engine/time/WallClock.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <chrono>
#endif

namespace eng {

double wallSeconds() {
#ifdef __EMSCRIPTEN__
    // emscripten_get_now counts milliseconds.
    return emscripten_get_now() * 1e-3;
#else
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
#endif
}

}  // namespace eng
