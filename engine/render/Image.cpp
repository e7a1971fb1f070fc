/*
 * Turns picture bytes into 8-bit RGBA pixels and back by way of stb. Loading reads the whole file
 * into memory and passes it on to decoding, which runs PictureCheck over the bytes before stb
 * parses them. Either step returns an empty Image on failure and leaves the reason in a per-thread
 * string. Writing and halving work from pixels already in memory and do not touch that string.
 */
#include "engine/render/Image.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

#include "engine/platform/DataDirectory.h"
#include "engine/render/PictureCheck.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
// Larger than any screen picture; a spoiled header cannot ask for gigabytes.
#define STBI_MAX_DIMENSIONS 8192
// The game's pictures are PNG and JPEG; stb's other decoders are left out.
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

namespace eng {

namespace {
// Kept per thread so that decodes running side by side do not overwrite each other's reason. A
// success does not clear it, so it is only meaningful straight after a load or decode that came
// back empty.
thread_local std::string lastFaultText;
}  // namespace

Image Image::load(const std::string& path) {
    std::optional<std::string> bytes = DataDirectory::readAllText(path);
    if (!bytes) {
        lastFaultText = "it cannot be opened";
        return {};
    }
    return decode(reinterpret_cast<const unsigned char*>(bytes->data()), bytes->size());
}

std::string Image::lastFault() {
    return lastFaultText;
}

Image Image::decode(const unsigned char* bytes, size_t size) {
    Image image;
    int channels = 0;
    // stb takes the length as an int, so a larger size would not survive the cast below.
    if (size > static_cast<size_t>(std::numeric_limits<int>::max())) {
        lastFaultText = "it is too large";
        return image;
    }
    if (std::optional<std::string> fault =
            PictureCheck::fault({reinterpret_cast<const char*>(bytes), size})) {
        lastFaultText = *fault;
        return image;
    }
    // The final 4 makes stb deliver RGBA whatever the file holds, which the copy below counts on;
    // `channels` receives the file's own count.
    unsigned char* pixels =
        stbi_load_from_memory(bytes, static_cast<int>(size), &image.width, &image.height, &channels, 4);
    if (!pixels) {
        const char* reason = stbi_failure_reason();
        lastFaultText = reason ? reason : "it cannot be decoded";
        // stb may have filled in the width and height before failing, so a fresh Image goes back
        // instead of `image`.
        return {};
    }
    image.rgba.assign(pixels,
                      pixels + static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4);
    stbi_image_free(pixels);
    return image;
}

bool Image::size(const std::string& path, int& width, int& height) {
    int channels = 0;
    return stbi_info(path.c_str(), &width, &height, &channels) != 0;
}

// Encoded in memory first: stb's own file writer does not tell a short write (a full disk) from success.
bool Image::writePng(const std::string& path, int width, int height, const uint8_t* rgba) {
    std::string png;
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
    };
    if (stbi_write_png_to_func(append, &png, width, height, 4, rgba, width * 4) == 0)
        return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    // fclose comes first so the file is closed even after a short write; it also flushes buffered
    // bytes, so a full disk may show up only here.
    return std::fclose(file) == 0 && written;
}

bool Image::writeJpeg(const std::string& path, int width, int height, const uint8_t* rgba, int quality) {
    return stbi_write_jpg(path.c_str(), width, height, 4, rgba, quality) != 0;
}

Image Image::halved() const {
    Image half;
    half.width = std::max(1, width / 2);
    half.height = std::max(1, height / 2);
    half.rgba.resize(static_cast<size_t>(half.width) * half.height * 4);
    // Source columns [x0, x1) and rows [y0, y1) land on one pixel; the last one also takes an odd remainder.
    auto span = [](int i, int halfSize, int size, int& from, int& to) {
        from = i * 2;
        // A width of 5 halves to 2: pixel 0 takes columns 0 and 1, pixel 1 takes columns 2 to 4. A
        // width of 1 stays 1 and takes column 0 alone.
        to = i + 1 == halfSize ? size : std::min(size, from + 2);
    };
    for (int y = 0; y < half.height; ++y) {
        int y0 = 0, y1 = 0;
        span(y, half.height, height, y0, y1);
        for (int x = 0; x < half.width; ++x) {
            int x0 = 0, x1 = 0;
            span(x, half.width, width, x0, x1);
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int sy = y0; sy < y1; ++sy)
                    for (int sx = x0; sx < x1; ++sx)
                        sum += rgba[(static_cast<size_t>(sy) * width + sx) * 4 + c];
                int count = (y1 - y0) * (x1 - x0);
                // Adding half the count rounds to nearest: a sum of 10 over 4 pixels gives 12 / 4
                // = 3, where plain division gives 2.
                half.rgba[(static_cast<size_t>(y) * half.width + x) * 4 + c] =
                    static_cast<uint8_t>((sum + count / 2) / count);
            }
        }
    }
    return half;
}

}  // namespace eng
