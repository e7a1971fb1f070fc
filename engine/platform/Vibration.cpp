#include "engine/platform/Vibration.h"

#include <algorithm>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// The page's vibration is offered only by some browsers, and only after the player has touched the page;
// where it is missing or refused the call does nothing. EM_JS passes its body on as C++ tokens, which
// split === and !==, so the body does without them. The call itself takes a slowed phone a millisecond
// or more (8 ms seen in the core explosion's frame), so it goes in a task of its own, after the frame.
EM_JS(void, vibrateDevice, (int milliseconds), {
    if (typeof navigator != "undefined" && navigator.vibrate) {
        setTimeout(
            function() {
                try {
                    navigator.vibrate(milliseconds);
                } catch (refused) {
                }
            },
            0);
    }
});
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
