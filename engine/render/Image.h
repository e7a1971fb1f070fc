#pragma once
// Picture files (PNG and the other formats stb_image reads), decoded to 8-bit RGBA.

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // rows top to bottom

    bool empty() const { return rgba.empty(); }

    static Image load(const std::string& path);
    // The PNG picture in `bytes`; empty when they are none.
    static Image decode(const unsigned char* bytes, size_t size);
    // Why the last load or decode on this thread failed (a picture that does not pass its check, or what
    // the decoder said).
    static std::string lastFault();
    // Width and height without decoding; false when the file is no picture.
    static bool size(const std::string& path, int& width, int& height);
    // The next level of a mipmap chain: half the size (rounded down, at least 1), each pixel the mean
    // of the 2x2 block it covers (an odd last row or column folds into the block before it).
    Image halved() const;

    // Writes `rgba` (rows top to bottom) as a PNG.
    static bool writePng(const std::string& path, int width, int height, const uint8_t* rgba);
    // Writes `rgba` (rows top to bottom, alpha dropped) as a JPEG of `quality` (1 to 100): for smooth,
    // opaque pictures, which it keeps at a fraction of a PNG's size.
    static bool writeJpeg(const std::string& path, int width, int height, const uint8_t* rgba, int quality);
};

}  // namespace eng
