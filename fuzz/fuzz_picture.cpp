// Pictures. Bytes either decode to a picture within the size the game allows, with one RGBA pixel for each
// of its width times height, or to nothing.

#include "FuzzSupport.h"
#include "engine/render/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::Image image = eng::Image::decode(data, size);
    if (image.empty())
        return 0;
    if (image.width <= 0 || image.height <= 0 || image.width > 8192 || image.height > 8192)
        fuzz::broken("a picture was decoded with a size outside the allowed range");
    if (image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
        fuzz::broken("a picture's pixels do not match its size");
    eng::Image half = image.halved();
    if (half.width < 1 || half.height < 1)
        fuzz::broken("half a picture has no pixels");
    return 0;
}
