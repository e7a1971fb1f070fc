#include "engine/render/PictureCheck.h"

#include <cstdint>

namespace eng {

namespace {

using Fault = std::optional<std::string>;

uint32_t bigEndian(std::string_view bytes, size_t at, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    return value;
}

Fault pngFault(std::string_view bytes) {
    size_t at = 8;
    while (at < bytes.size()) {
        if (bytes.size() - at < 12)
            return std::string("a PNG chunk is cut short");
        uint64_t length = bigEndian(bytes, at, 4);
        if (length > bytes.size() - at - 12)
            return std::string("a PNG chunk runs past the end of the file");
        if (bytes.substr(at + 4, 4) == "IEND")
            return std::nullopt;
        at += 12 + length;
    }
    return std::string("the PNG has no end chunk");
}

// A Huffman table segment: per table a class and id byte, 16 code counts and as many symbols as they
// add up to, at most 256.
Fault huffmanFault(std::string_view segment) {
    size_t at = 0;
    while (at < segment.size()) {
        if (segment.size() - at < 17)
            return std::string("a JPEG Huffman table is cut short");
        uint32_t symbols = 0;
        for (size_t i = 0; i < 16; ++i)
            symbols += static_cast<unsigned char>(segment[at + 1 + i]);
        if (symbols > 256)
            return std::string("a JPEG Huffman table has more than 256 codes");
        at += 17 + symbols;
        if (at > segment.size())
            return std::string("a JPEG Huffman table runs past its segment");
    }
    return std::nullopt;
}

// Walks the markers; entropy-coded data after a scan runs to the next marker that is not a stuffed
// byte or a restart.
Fault jpegFault(std::string_view bytes) {
    size_t at = 2;
    while (at + 4 <= bytes.size()) {
        if (static_cast<unsigned char>(bytes[at]) != 0xff) {
            ++at;  // inside a scan's data
            continue;
        }
        unsigned char marker = static_cast<unsigned char>(bytes[at + 1]);
        if (marker == 0x00 || marker == 0xff || (marker >= 0xd0 && marker <= 0xd7)) {
            at += marker == 0xff ? 1 : 2;
            continue;
        }
        if (marker == 0xd9)
            return std::nullopt;
        uint32_t length = bigEndian(bytes, at + 2, 2);
        if (length < 2 || length > bytes.size() - at - 2)
            return std::string("a JPEG segment runs past the end of the file");
        if (marker == 0xc4)
            if (Fault f = huffmanFault(bytes.substr(at + 4, length - 2)))
                return f;
        at += 2 + length;
    }
    return std::nullopt;  // cut short: the decoder finds it out of data
}

}  // namespace

std::optional<std::string> PictureCheck::fault(std::string_view bytes) {
    if (bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8))
        return pngFault(bytes);
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xff &&
        static_cast<unsigned char>(bytes[1]) == 0xd8)
        return jpegFault(bytes);
    return std::string("it is neither a PNG nor a JPEG picture");
}

}  // namespace eng
