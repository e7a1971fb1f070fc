#include "engine/platform/BrowserPage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// Asked every frame, so a plain import: EM_ASM reads its arguments through a signature string on each
// call, which cost 3 % of a frame in the browser.
EM_JS(int, takePageDumpRequest, (), {
    if (!Module.dumpRequested)
        return 0;
    Module.dumpRequested = false;
    return 1;
});

EM_JS(void, pageSaveFolder, (char* folder, int size),
      { stringToUTF8(Module.saveFolder || "/data", folder, size); });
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
    return takePageDumpRequest() != 0;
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

std::string BrowserPage::saveFolder() {
    char folder[512];
    pageSaveFolder(folder, sizeof folder);
    return folder;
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
std::string BrowserPage::saveFolder() {
    return {};
}

#endif

}  // namespace eng
