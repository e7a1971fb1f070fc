#include <gtest/gtest.h>

#include "engine/render/Font.h"
#include "engine/render/RenderCollector.h"
#include "engine/time/WallClock.h"

namespace eng {
namespace {

TEST(RenderFontTest, Utf8DecodesAndReplacesBrokenSequences) {
    // Some literals are split in two because a hex escape takes every hex digit after it: "\xC3A"
    // would be read as one escape. In the cut-short case each stray byte gets its own replacement
    // character.
    struct Case {
        std::string text;
        std::vector<uint32_t> codepoints;
    } cases[] = {
        {"A", {65}},
        {"\xC3\xA9", {0xE9}},             // é
        {"\xE2\x82\xAC", {0x20AC}},       // €
        {"\xF0\x9F\x98\x80", {0x1F600}},  // an emoji beyond 16 bits
        {"\xE2\x82", {0xFFFD, 0xFFFD}},   // cut short
        {"\xC3"
         "A",
         {0xFFFD, 65}},  // not a continuation byte
        {"a\xFF"
         "b",
         {97, 0xFFFD, 98}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Font::decodeUtf8(c.text), c.codepoints) << c.text;
}

// Small sizes round to whole pixels, but never below 1. Larger ones snap to coarser steps: 49
// falls to 48 and 51 rises to 52, while 100 goes to 104.
TEST(RenderFontTest, LargeOverlayTextSharesBakesAFewPixelsApart) {
    struct Case {
        float pixels;
        int baked;
    } cases[] = {{0.2f, 1}, {13.4f, 13}, {48.0f, 48}, {49.0f, 48}, {51.0f, 52}, {95.0f, 96}, {100.0f, 104}};
    for (const Case& c : cases)
        EXPECT_EQ(RenderCollector::bakeSizeFor(c.pixels), c.baked) << c.pixels;
}

class RenderFontLayoutTest : public ::testing::Test {
  protected:
    // A fatal failure in SetUp keeps the test body from running, so no layout is tried without
    // fonts.
    void SetUp() override { ASSERT_TRUE(font.loaded()) << "the game's fonts are missing from content/fonts"; }
    std::vector<GlyphQuad> layout(const std::string& text, int align) {
        std::vector<GlyphQuad> quads;
        font.layout(text, 32, false, align, quads);
        return quads;
    }
    Font font{COREBREAKER_CONTENT_DIR "/fonts"};
};

// Quads include the padding around each glyph, so the outer edges lie about one padding beyond the
// anchor. The tolerance of 4 leaves room for the glyphs' own side gaps.
TEST_F(RenderFontLayoutTest, AlignmentPlacesLinesAboutTheAnchor) {
    float pad = static_cast<float>(Font::paddingFor(32));
    float width = font.measure("Hello", 32, false).x;
    auto left = layout("Hello", -1);
    auto centre = layout("Hello", 0);
    auto right = layout("Hello", 1);
    ASSERT_EQ(left.size(), 5u);
    EXPECT_NEAR(left.front().min.x, -pad, 4.0f);
    EXPECT_NEAR(right.back().max.x, pad, 4.0f);
    EXPECT_NEAR(centre.front().min.x + width / 2, left.front().min.x, 1.0f);
    // Spaces take room but draw nothing; a second line sits one line height lower.
    auto twoLines = layout("A B\nA", -1);
    // Quads 0 and 2 are both an A, so their distance is purely the line height.
    ASSERT_EQ(twoLines.size(), 3u);
    EXPECT_NEAR(twoLines[0].min.y - twoLines[2].min.y, font.lineHeight(32, false), 1e-3f);
    EXPECT_NEAR(twoLines[0].min.x, twoLines[2].min.x, 1e-3f);
}

TEST_F(RenderFontLayoutTest, MeasureAndBakeOnce) {
    Vec2 one = font.measure("W", 32, false);
    Vec2 two = font.measure("WW", 32, false);
    EXPECT_NEAR(two.x, 2 * one.x, 1e-3f);
    EXPECT_NEAR(font.measure("W\nW", 32, false).y, 2 * font.lineHeight(32, false), 1e-3f);
    EXPECT_GT(font.measure("W", 32, true).x, one.x);  // bold is wider

    // Each test has its own Font, so Q at size 40 has not been baked yet.
    uint64_t before = font.version();
    font.glyph('Q', 40, false);
    uint64_t baked = font.version();
    EXPECT_GT(baked, before);
    font.glyph('Q', 40, false);
    EXPECT_EQ(font.version(), baked);
    font.glyph('Q', 41, false);  // another size is another bake
    EXPECT_GT(font.version(), baked);
}

// Past the frame's budget, text at a new size is drawn with the glyphs of the nearest size baked,
// scaled, and laid out again once a later frame has baked its own; a glyph baked at no size takes its
// room and shows once a frame has baked it.
TEST_F(RenderFontLayoutTest, PastTheBakeBudgetANearbySizeStandsInUntilALaterFrame) {
    Font plain{COREBREAKER_CONTENT_DIR "/fonts"};
    std::vector<GlyphQuad> whole;
    plain.layout("OKO", 40, false, -1, whole);
    ASSERT_EQ(whole.size(), 3u);
    font.setBakeBudget(1e-9);
    std::vector<GlyphQuad> small;
    font.beginFrame();
    font.layout("OKO", 40, false, -1, small);
    ASSERT_EQ(small.size(), 2u) << "the O baked, the K left for the next frame";
    EXPECT_EQ(small[1].min, whole[2].min) << "the unbaked K kept its room";
    font.beginFrame();
    small.clear();
    font.layout("OKO", 40, false, -1, small);
    ASSERT_EQ(small.size(), 3u);
    EXPECT_EQ(small[1].min, whole[1].min);
    const uint64_t baked = font.version();
    std::vector<GlyphQuad> large;
    font.layout("OK", 80, false, -1, large);
    EXPECT_EQ(font.version(), baked) << "the budget is spent: nothing more is baked this frame";
    ASSERT_EQ(large.size(), 2u);
    EXPECT_EQ(large[0].uvMin, small[0].uvMin) << "the 40-pixel glyph stands in";
    EXPECT_NEAR(large[0].max.x - large[0].min.x, 2.0f * (small[0].max.x - small[0].min.x), 1e-3f);

    font.beginFrame();
    std::vector<GlyphQuad> later;
    font.layout("OK", 80, false, -1, later);
    EXPECT_GT(font.version(), baked);
    ASSERT_EQ(later.size(), 2u);
    EXPECT_NE(later[0].uvMin, small[0].uvMin) << "baked at its own size in the next frame";
}

// The renderer sends only the atlas rows baked into since its last upload; a restarted atlas or too
// long ago is all of it.
TEST_F(RenderFontLayoutTest, TellsWhichAtlasRowsChangedSinceAVersion) {
    const uint64_t start = font.version();
    int top = -1, bottom = -1;
    EXPECT_TRUE(font.rowsChangedSince(start, top, bottom));
    EXPECT_GE(top, bottom) << "nothing changed";
    font.glyph('A', 30, false);
    font.glyph('B', 30, false);
    ASSERT_TRUE(font.rowsChangedSince(start, top, bottom));
    EXPECT_LT(top, bottom);
    EXPECT_GE(top, 0);
    EXPECT_LE(bottom, Font::kAtlasSize);
    const uint64_t afterTwo = font.version();
    for (int size = 8; size < 8 + static_cast<int>(Font::kKeptChanges) + 4; ++size)
        font.glyph('C', size, false);
    EXPECT_FALSE(font.rowsChangedSince(afterTwo, top, bottom)) << "more changes than are kept";
    EXPECT_TRUE(font.rowsChangedSince(font.version(), top, bottom));
}

// Text laid out in pieces: past the deadline a glyph is left out and not kept, so the next piece bakes
// it, one glyph a piece at the least; the text comes out whole once nothing is refused.
TEST_F(RenderFontLayoutTest, BakingUntilADeadlineLeavesTheRestForTheNextPiece) {
    const double past = wallSeconds() - 1.0;
    size_t drawn = 0;
    int pieces = 0;
    do {
        ASSERT_LT(++pieces, 10);
        font.bakeUntil(past);
        drawn = layout("abcd", -1).size();
        EXPECT_EQ(drawn, std::min<size_t>(4, static_cast<size_t>(pieces)));
    } while (font.bakesRefused());
    EXPECT_EQ(pieces, 4);
    font.bakeUntil(wallSeconds() + 60.0);
    EXPECT_EQ(layout("efghij", -1).size(), 6u);
    EXPECT_FALSE(font.bakesRefused());
    font.bakeFreely();
    font.bakeUntil(past);
    font.bakeFreely();
    EXPECT_EQ(layout("klmn", -1).size(), 4u) << "no limit once lifted";
}

}  // namespace
}  // namespace eng
