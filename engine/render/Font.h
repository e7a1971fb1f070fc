#pragma once
// TrueType text through stb_truetype: DejaVu Sans (regular and bold) baked on demand into one atlas of
// signed-distance glyphs. Glyphs are baked at the pixel size they are drawn at, so overlay text stays
// crisp; the distance field gives smooth edges and outlines in the shader. Pure CPU: layout and
// measuring work headless, the GL side uploads the atlas when it changed.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"

namespace eng {

struct Glyph {
    Vec2 uvMin{0.0f};
    Vec2 uvMax{0.0f};
    Vec2 offset{0.0f};  // of the quad's lower-left corner from the pen on the baseline, pixels, y up
    Vec2 size{0.0f};    // of the quad, pixels (padding included)
    float advance = 0.0f;
    bool visible = false;
};

// One glyph quad of laid-out text, in pixels of the baked size, y up, origin at the first line's
// baseline start.
struct GlyphQuad {
    Vec2 min;
    Vec2 max;
    Vec2 uvMin;
    Vec2 uvMax;
};

class Font {
  public:
    static constexpr int kAtlasSize = 2048;
    static constexpr int kOnEdge = 128;

    // Loads DejaVuSans.ttf and DejaVuSans-Bold.ttf from `directory`.
    explicit Font(std::string directory);
    bool loaded() const { return !faces_[0].data.empty(); }

    // Distance-field padding around glyphs baked at `pixelSize`, in pixels: the widest outline possible.
    static int paddingFor(int pixelSize);
    // Distance units per pixel in the atlas.
    static float distanceScaleFor(int pixelSize) {
        return static_cast<float>(kOnEdge) / paddingFor(pixelSize);
    }

    // Line height and ascent at `pixelSize`, pixels.
    float lineHeight(int pixelSize, bool bold) const;
    float ascent(int pixelSize, bool bold) const;
    // Width of the widest line and total height, pixels.
    Vec2 measure(std::string_view text, int pixelSize, bool bold);
    // Quads of `text` (lines split at '\n', each aligned -1 left, 0 centre, +1 right about x = 0).
    void layout(std::string_view text, int pixelSize, bool bold, int align, std::vector<GlyphQuad>& out);

    const Glyph& glyph(uint32_t codepoint, int pixelSize, bool bold);

    // A limit on the baking of the next calls, for a host that lays out a whole frame's text in pieces
    // (the first frame's, ahead of it): once a glyph is baked and the wall clock is past `deadline`,
    // glyph() answers an empty glyph that it does not keep, and bakesRefused() says so. A glyph of the
    // largest sizes takes milliseconds on a slow phone, so the limit is in time, not in glyphs.
    // bakeFreely() lifts it.
    void bakeUntil(double deadline) {
        bakeDeadline_ = deadline;
        bakedSinceLimit_ = 0;
        bakesRefused_ = false;
    }
    void bakeFreely() { bakeDeadline_.reset(); }
    bool bakesRefused() const { return bakesRefused_; }

    // The atlas: one byte per texel, kAtlasSize squared. `version` changes whenever texels change.
    const std::vector<uint8_t>& atlas() const { return atlas_; }
    uint64_t version() const { return version_; }

    static std::vector<uint32_t> decodeUtf8(std::string_view text);

  private:
    struct Face {
        std::vector<unsigned char> data;
        std::vector<unsigned char> info;  // stbtt_fontinfo, kept opaque here
    };
    struct Key {
        uint32_t codepoint;
        int pixelSize;
        bool bold;
        auto operator<=>(const Key&) const = default;
    };
    bool loadFace(Face& face, const std::string& path);
    bool place(int width, int height, int& x, int& y);
    void resetAtlas();
    float lineWidth(const std::vector<uint32_t>& line, int pixelSize, bool bold);

    Face faces_[2];
    std::map<Key, Glyph> glyphs_;
    std::vector<uint8_t> atlas_;
    uint64_t version_ = 1;
    int shelfX_ = 1;
    int shelfY_ = 1;
    int shelfHeight_ = 0;
    std::optional<double> bakeDeadline_;
    int bakedSinceLimit_ = 0;
    bool bakesRefused_ = false;
};

}  // namespace eng
