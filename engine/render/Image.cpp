#include "engine/render/Image.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

namespace eng {

Image Image::load(const std::string& path) {
    Image image;
    int channels = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &image.width, &image.height, &channels, 4);
    if (!pixels)
        return {};
    image.rgba.assign(pixels,
                      pixels + static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4);
    stbi_image_free(pixels);
    return image;
}

bool Image::size(const std::string& path, int& width, int& height) {
    int channels = 0;
    return stbi_info(path.c_str(), &width, &height, &channels) != 0;
}

bool Image::writePng(const std::string& path, int width, int height, const uint8_t* rgba) {
    return stbi_write_png(path.c_str(), width, height, 4, rgba, width * 4) != 0;
}

}  // namespace eng
