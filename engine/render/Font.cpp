/*
 * Turns text into textured quads. Text is decoded to code points, split into lines, and each code
 * point goes through glyph(), which answers from the cache, bakes the glyph into the shared atlas,
 * or hands back a substitute when the time for baking is used up. Baking can run out of atlas room
 * and start the atlas again, which drops the cached glyphs and layouts, so layout() watches the
 * reset count. Each texel change raises the version, by which a reader of the atlas asks for the
 * rows it lacks. beginFrame() has to be called every frame for a bake budget to be renewed.
 */
#include "engine/render/Font.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

#include "engine/platform/DataDirectory.h"
#include "engine/platform/Log.h"
#include "engine/render/FontCheck.h"
#include "engine/scene/JsonFields.h"
#include "engine/time/WallClock.h"

namespace eng {

namespace {
// The bytes must have been resized to hold an stbtt_fontinfo first, as loadFace() does; the other
// callers test that face.data is not empty before they come here.
stbtt_fontinfo& infoOf(std::vector<unsigned char>& bytes) {
    return *reinterpret_cast<stbtt_fontinfo*>(bytes.data());
}
const stbtt_fontinfo& infoOf(const std::vector<unsigned char>& bytes) {
    return *reinterpret_cast<const stbtt_fontinfo*>(bytes.data());
}
}  // namespace

Font::Font(std::string directory) : atlas_(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0) {
    if (!loadFace(faces_[0], directory + "/DejaVuSans.ttf"))
        Log::error("font: cannot read " + directory + "/DejaVuSans.ttf");
    // The copied info still points at the bytes of faces_[0], so those must stay where they are as
    // long as the bold face is in use.
    if (!loadFace(faces_[1], directory + "/DejaVuSans-Bold.ttf"))
        faces_[1] = faces_[0];
}

// A font that is missing is drawn without; one that is there but spoiled is a content fault, since the
// rasteriser would read wherever its offsets point.
bool Font::loadFace(Face& face, const std::string& path) {
    std::optional<std::string> bytes = DataDirectory::readAllText(path);
    if (!bytes)
        return false;
    face.data.assign(bytes->begin(), bytes->end());
    // The check comes before stbtt_InitFont, which already follows offsets found in the data.
    if (std::optional<std::string> fault = FontCheck::fault(face.data))
        throw ContentError("The font " + path + " is spoiled: " + *fault);
    face.info.resize(sizeof(stbtt_fontinfo));
    // The rasteriser keeps a pointer to these bytes and copies nothing, so face.data must not be
    // changed or reallocated from here on.
    if (!stbtt_InitFont(&infoOf(face.info), face.data.data(), 0))
        throw ContentError("The font " + path + " is spoiled: the rasteriser cannot read it");
    return true;
}

int Font::paddingFor(int pixelSize) {
    // An eighth of the size plus 2, held between 3 and 12: size 16 gives 4, size 8 gives 3, and
    // from size 80 up it stays 12.
    return std::clamp(2 + pixelSize / 8, 3, 12);
}

float Font::lineHeight(int pixelSize, bool bold) const {
    const Face& face = faces_[bold ? 1 : 0];
    if (face.data.empty())
        return static_cast<float>(pixelSize);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&infoOf(face.info), &ascent, &descent, &gap);
    float scale = stbtt_ScaleForPixelHeight(&infoOf(face.info), static_cast<float>(pixelSize));
    // Descent is negative below the baseline, so subtracting it adds. The scale is pixelSize /
    // (ascent - descent): with 1900, -500, no gap and size 24 it is 0.01, and the line is 24
    // pixels high. A gap comes on top.
    return static_cast<float>(ascent - descent + gap) * scale;
}

float Font::ascent(int pixelSize, bool bold) const {
    const Face& face = faces_[bold ? 1 : 0];
    if (face.data.empty())
        return static_cast<float>(pixelSize) * 0.8f;
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&infoOf(face.info), &ascent, &descent, &gap);
    return static_cast<float>(ascent) *
           stbtt_ScaleForPixelHeight(&infoOf(face.info), static_cast<float>(pixelSize));
}

// Clearing the glyphs ends every reference glyph() gave out from the cache, and the kept layouts
// go too because their texture coordinates point at the old places. Setting resetVersion_ to the
// raised version makes rowsChangedSince() refuse anyone who saw the atlas before, so they take all
// of it.
void Font::resetAtlas() {
    std::fill(atlas_.begin(), atlas_.end(), 0);
    glyphs_.clear();
    layouts_.clear();
    ++resets_;
    shelfX_ = shelfY_ = 1;
    shelfHeight_ = 0;
    ++version_;
    changes_.clear();
    resetVersion_ = version_;
}

// Fills the atlas in shelves from left to right, with one texel free around each glyph so that
// neighbours do not bleed into it. With shelfX_ at 2000 a glyph 60 wide would end at 2061, past
// 2048, so a new shelf starts below the tallest glyph of the current one. False means it is too
// large for any atlas or that no room is left below.
bool Font::place(int width, int height, int& x, int& y) {
    if (width + 2 > kAtlasSize || height + 2 > kAtlasSize)
        return false;
    if (shelfX_ + width + 1 > kAtlasSize) {
        shelfX_ = 1;
        shelfY_ += shelfHeight_ + 1;
        shelfHeight_ = 0;
    }
    if (shelfY_ + height + 1 > kAtlasSize)
        return false;
    x = shelfX_;
    y = shelfY_;
    shelfX_ += width + 1;
    shelfHeight_ = std::max(shelfHeight_, height);
    return true;
}

void Font::beginFrame() {
    bakedSeconds_ = 0.0;
    standIns_.clear();
}

const Glyph& Font::glyph(uint32_t codepoint, int pixelSize, bool bold) {
    Key key{codepoint, pixelSize, bold};
    auto found = glyphs_.find(key);
    if (found != glyphs_.end())
        return found->second;
    // The count lets one glyph through after each bakeUntil() even when the deadline has already
    // passed, so repeated calls still get on.
    if (bakeDeadline_ && bakedSinceLimit_ > 0 && wallSeconds() >= *bakeDeadline_) {
        bakesRefused_ = true;
        stoodIn_ = true;  // a layout without it is not kept
        static const Glyph kNotBaked;
        return kNotBaked;
    }
    // The time is compared before baking, so the last glyph may overrun: with a budget of 2 ms and
    // glyphs of 1.5 ms, two are baked and the third is stood in for.
    if (bakeBudget_ > 0.0 && bakedSeconds_ >= bakeBudget_)
        return standIn(key);
    ++bakedSinceLimit_;
    const double started = wallSeconds();
    Glyph g = bake(codepoint, pixelSize, bold);
    bakedSeconds_ += wallSeconds() - started;
    // Stored only after bake() has returned, since a reset inside it empties the map and would
    // take the entry along.
    return glyphs_[key] = g;
}

const Glyph& Font::standIn(const Key& key) {
    stoodIn_ = true;
    if (auto it = standIns_.find(key); it != standIns_.end())
        return it->second;
    const Glyph* nearest = nullptr;
    int nearestSize = 0;
    // Keys sort by code point, then size, so this walks every baked size of the one character from
    // the smallest up. For size 28 with 20 and 40 baked, 20 wins (8 against 12); on a tie the
    // smaller size stays.
    for (auto it = glyphs_.lower_bound({key.codepoint, 0, false});
         it != glyphs_.end() && it->first.codepoint == key.codepoint; ++it) {
        if (it->first.bold != key.bold)
            continue;
        if (!nearest ||
            std::abs(it->first.pixelSize - key.pixelSize) < std::abs(nearestSize - key.pixelSize)) {
            nearest = &it->second;
            nearestSize = it->first.pixelSize;
        }
    }
    if (!nearest)
        return standIns_[key] = unbaked(key);
    const float scale = static_cast<float>(key.pixelSize) / static_cast<float>(nearestSize);
    // The texture coordinates are left alone: the same texels are stretched over a larger or
    // smaller quad.
    Glyph g = *nearest;
    g.offset *= scale;
    g.size *= scale;
    g.advance *= scale;
    // Kept until beginFrame() clears it, so the search runs once a frame for each glyph and the
    // next frame tries to bake again.
    return standIns_[key] = g;
}

// Takes its room and draws nothing yet.
Glyph Font::unbaked(const Key& key) {
    Glyph g;
    Face& face = faces_[key.bold ? 1 : 0];
    if (face.data.empty())
        return g;
    stbtt_fontinfo& info = infoOf(face.info);
    int index = stbtt_FindGlyphIndex(&info, static_cast<int>(key.codepoint));
    if (index >= info.numGlyphs)
        return g;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&info, index, &advance, &bearing);
    // The advance is the one bake() will give, so the text does not shift when the glyph appears.
    g.advance =
        static_cast<float>(advance) * stbtt_ScaleForPixelHeight(&info, static_cast<float>(key.pixelSize));
    return g;
}

Glyph Font::bake(uint32_t codepoint, int pixelSize, bool bold) {
    Glyph g;
    Face& face = faces_[bold ? 1 : 0];
    if (face.data.empty())
        return g;
    stbtt_fontinfo& info = infoOf(face.info);
    float scale = stbtt_ScaleForPixelHeight(&info, static_cast<float>(pixelSize));
    // A character map may name a glyph the font does not have; the metrics behind it would be read
    // from outside the font.
    int index = stbtt_FindGlyphIndex(&info, static_cast<int>(codepoint));
    if (index >= info.numGlyphs)
        return g;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&info, index, &advance, &bearing);
    // Set before the bitmap is asked for: a space has no outline and yields no bitmap, but must
    // still move the pen.
    g.advance = static_cast<float>(advance) * scale;
    int padding = paddingFor(pixelSize);
    int width = 0, height = 0, xoff = 0, yoff = 0;
    // The distance scale makes the field reach 0 just at the edge of the padding. At size 16 the
    // padding is 4 and the scale 32 a pixel, so 4 pixels outside the outline the value is 128 - 4
    // * 32 = 0.
    unsigned char* sdf = stbtt_GetGlyphSDF(&info, scale, index, padding, static_cast<unsigned char>(kOnEdge),
                                           distanceScaleFor(pixelSize), &width, &height, &xoff, &yoff);
    int x = 0, y = 0;
    if (sdf && !place(width, height, x, y)) {
        // The atlas is full: start again; glyphs in use are baked anew as they are asked for.
        resetAtlas();
        if (!place(width, height, x, y)) {  // larger than the whole atlas
            stbtt_FreeSDF(sdf, nullptr);
            sdf = nullptr;
        }
    }
    if (sdf) {
        for (int row = 0; row < height; ++row)
            std::memcpy(&atlas_[static_cast<size_t>(y + row) * kAtlasSize + static_cast<size_t>(x)],
                        sdf + static_cast<size_t>(row) * static_cast<size_t>(width),
                        static_cast<size_t>(width));
        stbtt_FreeSDF(sdf, nullptr);
        ++version_;
        changes_.push_back({version_, y, y + height});
        if (changes_.size() > kKeptChanges)
            changes_.erase(changes_.begin());
        float atlas = static_cast<float>(kAtlasSize);
        // The atlas rows run top-down like the bitmap; v grows downwards in the glyph.
        g.uvMin = {static_cast<float>(x) / atlas, static_cast<float>(y + height) / atlas};
        g.uvMax = {static_cast<float>(x + width) / atlas, static_cast<float>(y) / atlas};
        // stb counts y downwards from the baseline to the bitmap's top. With yoff -20 and height
        // 26 the lower edge lies at -6, six pixels below the baseline.
        g.offset = {static_cast<float>(xoff), -static_cast<float>(yoff + height)};
        g.size = {static_cast<float>(width), static_cast<float>(height)};
        g.visible = true;
    }
    return g;
}

// With version_ at 100 and changes 37 to 100 kept, asking from 36 succeeds and from 35 fails,
// because change 36 is gone. Asking from the current version succeeds with top above bottom
// swapped (kAtlasSize and 0), which means no rows.
bool Font::rowsChangedSince(uint64_t version, int& top, int& bottom) const {
    if (version < resetVersion_ || version > version_)
        return false;
    top = kAtlasSize;
    bottom = 0;
    for (const Change& change : changes_)
        if (change.version > version) {
            top = std::min(top, change.top);
            bottom = std::max(bottom, change.bottom);
        }
    // The oldest change kept must be the first one after `version`, or some are missing.
    return changes_.empty() ? version == version_ : changes_.front().version <= version + 1;
}

// The lead byte tells how many continuation bytes follow. E2 82 AC has two: 2, then 0x82, then
// 0x20AC. A bad or cut-off sequence gives U+FFFD and skips a single byte, so in C3 41 the letter A
// survives.
std::vector<uint32_t> Font::decodeUtf8(std::string_view text) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + static_cast<size_t>(extra) >= text.size() + (extra == 0 ? 1 : 0)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            unsigned char next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80)
                ok = false;
            cp = (cp << 6) | (next & 0x3F);
        }
        out.push_back(ok ? cp : 0xFFFD);
        i += ok ? static_cast<size_t>(extra) + 1 : 1;
    }
    return out;
}

// Goes through glyph(), so measuring bakes as well and uses up the same budget.
float Font::lineWidth(const std::vector<uint32_t>& line, int pixelSize, bool bold) {
    float width = 0.0f;
    for (uint32_t cp : line)
        width += glyph(cp, pixelSize, bold).advance;
    return width;
}

namespace {
// There is at least one line, so empty text still measures one line high; a closing newline adds
// an empty line. Carriage returns are dropped, which makes CR LF count as one break.
std::vector<std::vector<uint32_t>> splitLines(const std::vector<uint32_t>& codepoints) {
    std::vector<std::vector<uint32_t>> lines(1);
    for (uint32_t cp : codepoints) {
        if (cp == '\n')
            lines.emplace_back();
        else if (cp != '\r')
            lines.back().push_back(cp);
    }
    return lines;
}
}  // namespace

Vec2 Font::measure(std::string_view text, int pixelSize, bool bold) {
    auto lines = splitLines(decodeUtf8(text));
    float widest = 0.0f;
    for (const auto& line : lines)
        widest = std::max(widest, lineWidth(line, pixelSize, bold));
    return {widest, lineHeight(pixelSize, bold) * static_cast<float>(lines.size())};
}

void Font::layout(std::string_view text, int pixelSize, bool bold, int align, std::vector<GlyphQuad>& out) {
    LayoutKey key{std::string(text), pixelSize, bold, align};
    auto found = layouts_.find(key);
    if (found != layouts_.end()) {
        out.insert(out.end(), found->second.begin(), found->second.end());
        return;
    }
    // Collected apart from `out`, which may already hold other text's quads, so that a second pass
    // can throw away the first one's.
    std::vector<GlyphQuad> quads;
    const uint64_t resets = resets_;
    stoodIn_ = false;
    layOut(text, pixelSize, bold, align, quads);
    // An atlas that started again on the way moved the glyphs laid out before it.
    if (resets != resets_) {
        quads.clear();
        layOut(text, pixelSize, bold, align, quads);
    }
    out.insert(out.end(), quads.begin(), quads.end());
    // Laid out with stand-ins, it is laid out again once they are baked.
    if (stoodIn_)
        return;
    if (layouts_.size() >= kKeptLayouts)
        layouts_.clear();
    layouts_.emplace(std::move(key), std::move(quads));
}

void Font::layOut(std::string_view text, int pixelSize, bool bold, int align, std::vector<GlyphQuad>& out) {
    auto lines = splitLines(decodeUtf8(text));
    float advanceY = lineHeight(pixelSize, bold);
    float baseline = 0.0f;
    for (const auto& line : lines) {
        float width = lineWidth(line, pixelSize, bold);
        // The pen starts so that the line sits about x = 0: a width of 100 starts at 0, -50 or
        // -100.
        float pen = align < 0 ? 0.0f : align == 0 ? -0.5f * width : -width;
        for (uint32_t cp : line) {
            const Glyph& g = glyph(cp, pixelSize, bold);
            if (g.visible) {
                // Only the drawn position is rounded, to keep texels on whole pixels; the pen
                // keeps its fraction so that the error does not add up along the line. `g` must be
                // used up before the next glyph() call, which may reset the atlas.
                Vec2 min(std::round(pen) + g.offset.x, baseline + g.offset.y);
                out.push_back({min, min + g.size, g.uvMin, g.uvMax});
            }
            pen += g.advance;
        }
        baseline -= advanceY;
    }
}

}  // namespace eng
