#include "engine/platform/Vibration.h"

#include <algorithm>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// The page's vibration is offered only by some browsers, and only after the player has touched the page;
// where it is missing or refused the call does nothing. (Kept from the formatter, which would split the
// script's `!==` into two tokens.)
// clang-format off
EM_JS(void, vibrateDevice, (int milliseconds), {
    if (typeof navigator !== "undefined" && typeof navigator.vibrate === "function") {
        try {
            navigator.vibrate(milliseconds);
        } catch (e) {
        }
    }
});
// clang-format on
#endif

namespace eng {

std::vector<int> Vibration::record_;

void Vibration::pulse(int milliseconds) {
    milliseconds = std::max(milliseconds, 1);
    record_.push_back(milliseconds);
#ifdef __EMSCRIPTEN__
    vibrateDevice(milliseconds);
#endif
}

}  // namespace eng
