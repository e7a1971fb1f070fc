/*
 * Checks the validation that font data goes through before it is rasterised. Good fonts must pass,
 * and copies of one of them, each spoiled in its own way, must be refused with a fitting message.
 * Small helpers read and write the big-endian numbers of the TrueType layout and find tables
 * through its directory, so a case can change one exact field. The last test goes through the Font
 * constructor, where the same sort of damage becomes a ContentError.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "TestEngine.h"
#include "engine/render/Font.h"
#include "engine/render/FontCheck.h"
#include "engine/scene/JsonFields.h"

namespace eng {
namespace {

using Bytes = std::vector<unsigned char>;

// A file that cannot be opened gives an empty vector and no error, which is why the first test
// asserts that the bytes are not empty.
Bytes readFont(const char* name) {
    std::ifstream in(std::string(COREBREAKER_CONTENT_DIR) + "/fonts/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The bytes are widened before the shift, because an unsigned char would be promoted to a signed
// int, and 24 places could overflow it. The caller must keep at + 3 inside the vector.
uint32_t u32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
uint16_t u16(const Bytes& b, size_t at) {
    return static_cast<uint16_t>(b[at] << 8 | b[at + 1]);
}
void put16(Bytes& b, size_t at, uint16_t value) {
    b[at] = static_cast<unsigned char>(value >> 8);
    b[at + 1] = static_cast<unsigned char>(value);
}

// Where the table `tag` starts in the font.
size_t tableOffset(const Bytes& font, const char* tag) {
    // The table count is at byte 4 and the records, 16 bytes each, start at byte 12. A record
    // begins with its four-letter tag, and its offset from the start of the file is 8 bytes in.
    for (size_t i = 0; i < u16(font, 4); ++i)
        if (std::memcmp(&font[12 + 16 * i], tag, 4) == 0)
            return u32(font, 12 + 16 * i + 8);
    ADD_FAILURE() << "no " << tag << " table";
    return 0;
}

// The Unicode format 4 subtable the rasteriser reads.
size_t segmentMap(const Bytes& font) {
    // The map's records are 8 bytes each, from byte 4 on: platform, encoding, then an offset
    // counted from the start of cmap and not of the file. Platform 3 is Windows.
    size_t cmap = tableOffset(font, "cmap");
    for (size_t i = 0; i < u16(font, cmap + 2); ++i) {
        size_t at = cmap + u32(font, cmap + 4 + 8 * i + 4);
        if (u16(font, cmap + 4 + 8 * i) == 3 && u16(font, at) == 4)
            return at;
    }
    ADD_FAILURE() << "no format 4 character map";
    return 0;
}

TEST(FontCheck, TheGamesFontsPass) {
    for (const char* name : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) {
        Bytes font = readFont(name);
        ASSERT_FALSE(font.empty()) << name;
        EXPECT_EQ(FontCheck::fault(font), std::nullopt)
            << name << ": " << FontCheck::fault(font).value_or("");
    }
}

// Each spoiling would make the rasteriser read outside the font's bytes, or loop.
TEST(FontCheck, RefusesWhatWouldMakeTheRasteriserReadOutsideTheFont) {
    const Bytes good = readFont("DejaVuSans.ttf");
    struct Case {
        const char* what;
        std::function<void(Bytes&)> spoil;
        const char* fault;
    };
    // The later cases aim at single header fields. Byte 6 of the map holds twice the segment
    // count, and byte 8 the search range derived from it. In hhea, copying the descent over the
    // ascent leaves a height of 0, and byte 34 is the number of long metrics.
    const std::vector<Case> cases = {
        {"random bytes",
         [](Bytes& b) {
             // The fixed seed makes the same bytes on every run.
             std::mt19937 random(7);
             for (unsigned char& c : b)
                 c = static_cast<unsigned char>(random());
         },
         "not a TrueType font"},
        {"cut in half", [](Bytes& b) { b.resize(b.size() / 2); }, "past the end of the file"},
        {"a table directory longer than the file", [](Bytes& b) { put16(b, 4, 0xffff); }, "table directory"},
        {"a glyph placed beyond the glyph table",
         [](Bytes& b) {
             size_t loca = tableOffset(b, "loca");
             // Byte 50 of head tells whether loca has 16-bit or 32-bit entries. Either way entry 1
             // is changed; in the long form its upper half becomes 0x7fff, an offset of at least
             // 0x7fff0000, about 2 GiB.
             bool shortForm = u16(b, tableOffset(b, "head") + 50) == 0;
             if (shortForm)
                 put16(b, loca + 2, 0xfff0);
             else
                 put16(b, loca + 4, 0x7fff);
         },
         "outside its glyf table"},
        {"a character map with more segments than it holds",
         [](Bytes& b) { put16(b, segmentMap(b) + 6, 0xfffe); }, "character map"},
        {"search figures that do not match the segments",
         [](Bytes& b) { put16(b, segmentMap(b) + 8, u16(b, segmentMap(b) + 8) * 2); }, "search figures"},
        {"no line height",
         [](Bytes& b) { put16(b, tableOffset(b, "hhea") + 4, u16(b, tableOffset(b, "hhea") + 6)); },
         "line height"},
        {"more long metrics than glyphs", [](Bytes& b) { put16(b, tableOffset(b, "hhea") + 34, 0xffff); },
         "horizontal metrics"},
    };
    for (const Case& c : cases) {
        Bytes font = good;
        c.spoil(font);
        std::optional<std::string> fault = FontCheck::fault(font);
        // Must be an ASSERT, since the next line reads the optional.
        ASSERT_TRUE(fault) << c.what << " passed";
        EXPECT_NE(fault->find(c.fault), std::string::npos) << c.what << ": " << *fault;
    }
}

// A spoiled font ends the run as any spoiled content does, naming the file; a missing one is drawn
// without.
TEST(FontCheck, ASpoiledFontIsAContentErrorNamingTheFile) {
    const std::string folder = TestEngine::makeTempDir();
    // The folder is still empty here, so this covers the missing font.
    EXPECT_NO_THROW(Font{folder});
    const std::string path = folder + "/DejaVuSans.ttf";
    std::ofstream(path, std::ios::binary) << std::string(4096, '\x5a');
    try {
        Font font(folder);
        ADD_FAILURE() << "the spoiled font was taken";
    } catch (const ContentError& error) {
        EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
    }
}

}  // namespace
}  // namespace eng
