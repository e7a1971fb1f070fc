// Font files. A font either fails with a ContentError or is one the rasteriser reads inside its bytes:
// every character of a text, at a small and a large size, in both faces, is measured, laid out and baked.

#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/render/Font.h"
#include "engine/scene/JsonFields.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string folder = fuzz::scratchFolder("font");
    fuzz::quietLog();
    fuzz::writeFile(folder + "/DejaVuSans.ttf", fuzz::textOf(data, size));
    try {
        eng::Font font(folder);
        if (!font.loaded())
            fuzz::broken("a font that was there and passed its check was not loaded");
        std::vector<eng::GlyphQuad> quads;
        for (int pixels : {12, 64}) {
            for (bool bold : {false, true}) {
                font.measure("Planet cleared! +250", pixels, bold);
                font.layout("0123 Aa\n\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", pixels, bold, 0, quads);
                font.lineHeight(pixels, bold);
            }
        }
    } catch (const eng::ContentError&) {
    }
    return 0;
}
