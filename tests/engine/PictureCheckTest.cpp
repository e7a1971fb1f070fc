#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "engine/render/PictureCheck.h"

namespace eng {
namespace {

std::string readPicture(const char* name) {
    std::ifstream in(std::string(COREBREAKER_CONTENT_DIR) + "/textures/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The index of the first marker `marker` in a JPEG.
size_t markerAt(const std::string& jpeg, unsigned char marker) {
    for (size_t at = 2; at + 1 < jpeg.size(); ++at)
        if (static_cast<unsigned char>(jpeg[at]) == 0xff &&
            static_cast<unsigned char>(jpeg[at + 1]) == marker)
            return at;
    ADD_FAILURE() << "no marker";
    return 0;
}

// The decoder believes a PNG chunk's length and a JPEG Huffman table's counts; the check holds them to
// the file and to the format.
TEST(PictureCheck, PassesTheGamesPicturesAndRefusesLengthsTheFileDoesNotHold) {
    const std::string png = readPicture("ui/stick.png");
    const std::string jpeg = readPicture("victory_background.jpg");
    ASSERT_FALSE(png.empty());
    ASSERT_FALSE(jpeg.empty());
    EXPECT_EQ(PictureCheck::fault(png), std::nullopt);
    EXPECT_EQ(PictureCheck::fault(jpeg), std::nullopt);

    struct Case {
        const char* what;
        std::string bytes;
        const char* fault;
    };
    std::string hugeChunk = png;
    hugeChunk[33] = '\x7f';  // the length of the chunk after the header
    std::string manyCodes = jpeg;
    size_t table = markerAt(manyCodes, 0xc4) + 5;  // the counts of the first Huffman table
    for (int i = 0; i < 16; ++i)
        manyCodes[table + static_cast<size_t>(i)] = '\x20';
    const Case cases[] = {
        {"a PNG chunk of gigabytes", hugeChunk, "runs past the end"},
        {"a PNG cut short", png.substr(0, png.size() / 2), "PNG"},
        {"a Huffman table of 512 codes", manyCodes, "more than 256 codes"},
        {"neither", std::string(64, 'Z'), "neither a PNG nor a JPEG"},
    };
    for (const Case& c : cases) {
        std::optional<std::string> fault = PictureCheck::fault(c.bytes);
        ASSERT_TRUE(fault) << c.what;
        EXPECT_NE(fault->find(c.fault), std::string::npos) << c.what << ": " << *fault;
    }
}

}  // namespace
}  // namespace eng
