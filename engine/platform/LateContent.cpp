/*
 * Tracks which content files are still on their way: the page feeds the set through the two
 * exported functions, game code polls it with pending(), and waitFor() sends a needed name back to
 * the page.
 */
#include "engine/platform/LateContent.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// The page's side (web/main.js): it names the late files before main and each one as it lands.
extern "C" EMSCRIPTEN_KEEPALIVE void corebreaker_content_expected(const char* file) {
    eng::LateContent::expect(file);
}

extern "C" EMSCRIPTEN_KEEPALIVE void corebreaker_content_arrived(const char* file) {
    eng::LateContent::arrived(file);
}
#endif

namespace eng {

std::set<std::string> LateContent::pending_;
std::set<std::string> LateContent::waitedFor_;
uint64_t LateContent::arrivals_ = 0;

void LateContent::expect(const std::string& file) {
    pending_.insert(file);
}

void LateContent::arrived(const std::string& file) {
    // Only an expected file counts, so a repeated arrival leaves arrivals_ alone.
    if (pending_.erase(file) > 0)
        ++arrivals_;
}

bool LateContent::pending(const std::string& file) {
    return !pending_.empty() && pending_.contains(file);
}

void LateContent::waitFor(const std::string& file) {
    if (!pending(file) || !waitedFor_.insert(file).second)
        return;
#ifdef __EMSCRIPTEN__
    EM_ASM(
        {
            if (Module.onContentWait)
                Module.onContentWait(UTF8ToString($0));
        },
        file.c_str());
#endif
}

void LateContent::reset() {
    // arrivals_ is kept, so a count remembered by a holder never runs backwards.
    pending_.clear();
    waitedFor_.clear();
}

}  // namespace eng
