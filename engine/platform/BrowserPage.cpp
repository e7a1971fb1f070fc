#include "engine/platform/BrowserPage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace eng {

#ifdef __EMSCRIPTEN__

void BrowserPage::firstFrameShown() {
    EM_ASM({
        if (Module.onFirstFrame)
            Module.onFirstFrame();
    });
}

bool BrowserPage::takeDumpRequest() {
    return EM_ASM_INT({
               if (!Module.dumpRequested)
                   return 0;
               Module.dumpRequested = false;
               return 1;
           }) != 0;
}

void BrowserPage::dumpWritten() {
    EM_ASM({
        if (Module.onDumpWritten)
            Module.onDumpWritten();
    });
}

bool BrowserPage::persistentStorage() {
    return EM_ASM_INT({ return Module.storageUnavailable ? 0 : 1; }) != 0;
}

#else

void BrowserPage::firstFrameShown() {}
bool BrowserPage::takeDumpRequest() {
    return false;
}
void BrowserPage::dumpWritten() {}
bool BrowserPage::persistentStorage() {
    return true;
}

#endif

}  // namespace eng
