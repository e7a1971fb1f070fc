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
#include <tuple>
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
    // Quads of `text` (lines split at '\n', each aligned -1 left, 0 centre, +1 right about x = 0), added
    // to `out`. Text is mostly laid out as it was the frame before, so layouts are kept.
    void layout(std::string_view text, int pixelSize, bool bold, int align, std::vector<GlyphQuad>& out);
    static constexpr size_t kKeptLayouts = 256;

    const Glyph& glyph(uint32_t codepoint, int pixelSize, bool bold);

    // Baking a glyph's distance field takes milliseconds at large sizes on a phone's processor, and text
    // that grows (a tweened size) asks for a new set every few pixels. With a budget, a frame bakes for
    // about that long; past it a glyph already baked at another size stands in, scaled (the distance
    // field scales cleanly), until a later frame bakes it; one baked at no size yet takes its room and
    // shows a frame or two later. Each frame bakes at least one glyph. No budget (0, the default
    // natively) bakes everything when asked.
    void setBakeBudget(double seconds) { bakeBudget_ = seconds; }
    // Starts a frame's budget.
    void beginFrame();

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
    // The atlas rows [top, bottom) hold every texel changed after `version`; false when that is not
    // known (the atlas started again since, or the changes are too many ago) and all of it may differ.
    bool rowsChangedSince(uint64_t version, int& top, int& bottom) const;
    static constexpr size_t kKeptChanges = 64;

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
    void layOut(std::string_view text, int pixelSize, bool bold, int align, std::vector<GlyphQuad>& out);
    Glyph bake(uint32_t codepoint, int pixelSize, bool bold);
    // The glyph as baked at the nearest other size, scaled to its size, or one that draws nothing.
    const Glyph& standIn(const Key& key);
    Glyph unbaked(const Key& key);

    struct LayoutKey {
        std::string text;
        int pixelSize;
        bool bold;
        int align;
        // Not defaulted: the browser build's library has no three-way comparison of strings.
        bool operator<(const LayoutKey& other) const {
            return std::tie(text, pixelSize, bold, align) <
                   std::tie(other.text, other.pixelSize, other.bold, other.align);
        }
    };
    // Until the atlas starts again (the glyphs move), or there are too many to keep.
    std::map<LayoutKey, std::vector<GlyphQuad>> layouts_;
    uint64_t resets_ = 0;
    struct Change {
        uint64_t version;
        int top, bottom;
    };
    std::vector<Change> changes_;  // the glyphs baked since the atlas last started, the latest kept
    uint64_t resetVersion_ = 1;
    double bakeBudget_ = 0.0;
    double bakedSeconds_ = 0.0;      // this frame
    std::map<Key, Glyph> standIns_;  // this frame's
    bool stoodIn_ = false;           // in the layout under way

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
