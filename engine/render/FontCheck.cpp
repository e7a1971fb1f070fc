/*
 * Walks the raw bytes of a TrueType font and returns the first fault in words, or nothing when the
 * font may go to the rasteriser. The stages build on one another: the directory gives the tables,
 * the header gives the glyph count, location format and line height, and the character map and
 * glyph checks use those. Glyphs are gone through twice, first for their own bytes while the parts
 * of composites are collected, then for how deep those parts nest. Font::loadFace() runs this
 * before the rasteriser sees the data and throws on a fault.
 */
#include "engine/render/FontCheck.h"

#include <algorithm>
#include <cstdint>
#include <map>

namespace eng {

namespace {

// A slice of the font's bytes; every read outside it is refused rather than made.
class Bytes {
  public:
    // Keeps a reference, so the font's bytes must outlive this object.
    explicit Bytes(const std::vector<unsigned char>& data) : data_(data) {}
    size_t size() const { return data_.size(); }
    // Compares by subtraction, since at + length could wrap round. With 100 bytes, a read of 20 at
    // 90 fails because 20 is more than the 10 left.
    bool has(uint64_t at, uint64_t length) const { return at <= data_.size() && length <= data_.size() - at; }
    // An outside read gives 0 and reports nothing, so where 0 would pass as a good value the
    // caller has to test the length itself.
    uint8_t u8(uint64_t at) const { return has(at, 1) ? data_[at] : 0; }
    uint16_t u16(uint64_t at) const {
        // Font numbers are big-endian: the bytes 01 02 read as 258.
        return has(at, 2) ? static_cast<uint16_t>(data_[at] << 8 | data_[at + 1]) : 0;
    }
    int16_t s16(uint64_t at) const { return static_cast<int16_t>(u16(at)); }
    uint32_t u32(uint64_t at) const { return static_cast<uint32_t>(u16(at)) << 16 | u16(at + 2); }

  private:
    const std::vector<unsigned char>& data_;
};

// A range of bytes. Offsets count from the start of the file, except in what glyphAt() returns,
// where they count from the start of the glyf table.
struct Table {
    uint64_t offset = 0;
    uint64_t length = 0;
};

using Fault = std::optional<std::string>;

// The largest glyph, in line heights, that the rasteriser is asked to draw.
constexpr int kLargestGlyph = 4;
// Composite glyphs nest no deeper than this; a deeper chain is taken for a loop.
constexpr int kDeepestComposite = 8;

// Good for one run: the stages leave their findings in the members, and a fault ends the run with
// some of them half filled.
class Checker {
  public:
    explicit Checker(const std::vector<unsigned char>& data) : bytes_(data) {}

    Fault run() {
        if (Fault f = readDirectory())
            return f;
        // Once all seven are known to be there, the later lookups with tables_[...] find a real
        // entry and do not insert an empty one.
        for (const char* tag : {"head", "hhea", "hmtx", "maxp", "cmap", "loca", "glyf"})
            if (!tables_.contains(tag))
                return std::string("it has no ") + tag + " table";
        if (Fault f = readHeader())
            return f;
        if (Fault f = checkCharacterMap())
            return f;
        return checkGlyphs();
    }

  private:
    Fault readDirectory() {
        uint32_t version = bytes_.u32(0);
        if (!bytes_.has(0, 12) || (version != 0x00010000 && version != 0x74727565))  // 'true'
            return std::string("it is not a TrueType font");
        uint16_t count = bytes_.u16(4);
        // The directory follows a 12-byte header with 16 bytes for each table, so 10 tables need
        // 172 bytes in all.
        if (!bytes_.has(12, 16ull * count))
            return std::string("its table directory runs past the end of the file");
        for (uint16_t i = 0; i < count; ++i) {
            uint64_t record = 12 + 16ull * i;
            std::string tag;
            for (int c = 0; c < 4; ++c)
                tag += static_cast<char>(bytes_.u8(record + c));
            Table table{bytes_.u32(record + 8), bytes_.u32(record + 12)};
            // From here on each table's range lies within the file, and later checks need only
            // compare against the table's own length.
            if (!bytes_.has(table.offset, table.length))
                return "its " + tag + " table runs past the end of the file";
            // emplace keeps the first of two tables with the same tag, which is also the one the
            // rasteriser's search finds.
            tables_.emplace(tag, table);
        }
        return std::nullopt;
    }

    Fault readHeader() {
        const Table& head = tables_["head"];
        const Table& hhea = tables_["hhea"];
        const Table& maxp = tables_["maxp"];
        // These lengths just cover the last field read from each table below: head at 50, hhea at
        // 34 and maxp at 4, two bytes each, with head held to its full 54.
        if (head.length < 54 || hhea.length < 36 || maxp.length < 6)
            return std::string("its head, hhea or maxp table is too short");
        locFormat_ = bytes_.s16(head.offset + 50);
        if (locFormat_ != 0 && locFormat_ != 1)
            return std::string("its glyph locations have no known format");
        glyphCount_ = bytes_.u16(maxp.offset + 4);
        if (glyphCount_ == 0)
            return std::string("it has no glyphs");
        // Ascent less descent in font units, for example 1900 - (-500) = 2400. The rasteriser
        // divides by it to get its scale, so zero must not get through, and checkGlyph() measures
        // boxes against it.
        lineHeight_ = static_cast<int>(bytes_.s16(hhea.offset + 4)) - bytes_.s16(hhea.offset + 6);
        if (lineHeight_ < 16)
            return std::string("its line height is too small to draw at");
        uint16_t longMetrics = bytes_.u16(hhea.offset + 34);
        if (longMetrics == 0 || longMetrics > glyphCount_)
            return std::string("its horizontal metrics do not match its glyphs");
        // The first glyphs have an advance and a bearing, 4 bytes, and the rest only a bearing, 2
        // bytes: 100 glyphs with 90 long entries need 380 bytes. The subtraction cannot wrap,
        // since longMetrics was held to the glyph count above.
        uint64_t metricsBytes = 4ull * longMetrics + 2ull * (glyphCount_ - longMetrics);
        if (tables_["hmtx"].length < metricsBytes)
            return std::string("its hmtx table is too short for its glyphs");
        uint64_t entry = locFormat_ == 0 ? 2 : 4;
        // One entry more than there are glyphs, because a glyph ends where the next entry begins:
        // 100 glyphs in the short format need 202 bytes.
        if (tables_["loca"].length < entry * (glyphCount_ + 1ull))
            return std::string("its loca table is too short for its glyphs");
        return std::nullopt;
    }

    // The subtable the rasteriser picks: Microsoft Unicode (BMP or full), else any Unicode one.
    Fault checkCharacterMap() {
        const Table& cmap = tables_["cmap"];
        uint16_t count = bytes_.u16(cmap.offset + 2);
        if (cmap.length < 4 || cmap.length < 4 + 8ull * count)
            return std::string("its cmap table is too short for its subtables");
        uint64_t chosen = 0;
        for (uint16_t i = 0; i < count && chosen == 0; ++i) {
            uint64_t record = cmap.offset + 4 + 8ull * i;
            uint16_t platform = bytes_.u16(record);
            uint16_t encoding = bytes_.u16(record + 2);
            if ((platform == 3 && (encoding == 1 || encoding == 10)) || platform == 0)
                chosen = cmap.offset + bytes_.u32(record + 4);
        }
        if (chosen == 0)
            return std::string("it has no Unicode character map");
        const uint64_t end = cmap.offset + cmap.length;
        auto inside = [&](uint64_t at, uint64_t length) { return at <= end && length <= end - at; };
        // An offset beyond the file reads as format 0 with length 0 and is refused there.
        switch (bytes_.u16(chosen)) {
            case 0:
                return inside(chosen, bytes_.u16(chosen + 2)) && bytes_.u16(chosen + 2) >= 6
                           ? Fault()
                           : Fault("its character map runs past its table");
            case 6:
                // A 10-byte header, then 2 bytes for each character counted at offset 8.
                return inside(chosen, 10 + 2ull * bytes_.u16(chosen + 8))
                           ? Fault()
                           : Fault("its character map runs past its table");
            case 12:
            case 13:
                // A 16-byte header, then 12 bytes a group. The count has 32 bits, so the product
                // is taken in 64 to keep it from wrapping.
                return inside(chosen, 16 + 12ull * bytes_.u32(chosen + 12))
                           ? Fault()
                           : Fault("its character map runs past its table");
            case 4:
                return checkSegmentMap(chosen, inside);
            default:
                return std::nullopt;  // read as mapping nothing
        }
    }

    template <class Inside>
    Fault checkSegmentMap(uint64_t map, const Inside& inside) {
        uint32_t segments = bytes_.u16(map + 6) / 2u;
        // 14 bytes of header, 2 of padding and four arrays of 2 bytes a segment: last codes, first
        // codes, deltas and range offsets.
        if (segments == 0 || !inside(map, 16 + 8ull * segments))
            return std::string("its character map runs past its table");
        // The rasteriser's binary search steps by these, so they must be the ones the count gives.
        uint32_t range = 1, selector = 0;
        // Finds the largest power of two within the segment count. Six segments give range 4,
        // selector 2 and a remainder of 2; the font stores the range and the remainder doubled, as
        // 8 and 4.
        while (range * 2 <= segments) {
            range *= 2;
            ++selector;
        }
        if (bytes_.u16(map + 8) / 2u != range || bytes_.u16(map + 10) != selector ||
            bytes_.u16(map + 12) / 2u != segments - range)
            return std::string("its character map's search figures do not match its segments");
        for (uint32_t i = 0; i < segments; ++i) {
            uint16_t last = bytes_.u16(map + 14 + 2ull * i);
            uint16_t first = bytes_.u16(map + 16 + 2ull * segments + 2ull * i);
            uint64_t rangeAt = map + 16 + 6ull * segments + 2ull * i;
            uint16_t rangeOffset = bytes_.u16(rangeAt);
            // Without a range offset the glyph comes from the delta alone and no further bytes are
            // read; a segment that ends before it starts covers no character.
            if (rangeOffset == 0 || last < first)
                continue;
            // The offset counts from its own place in the array. A segment from 65 to 90 reads 26
            // glyph numbers there, 2 * 25 + 2 = 52 bytes.
            if (!inside(rangeAt + rangeOffset, 2ull * (last - first) + 2))
                return std::string("its character map points past its table");
        }
        return std::nullopt;
    }

    Table glyphAt(uint32_t index) const {
        const Table& loca = tables_.at("loca");
        uint64_t from = locFormat_ == 0 ? 2ull * bytes_.u16(loca.offset + 2ull * index)
                                        : bytes_.u32(loca.offset + 4ull * index);
        uint64_t to = locFormat_ == 0 ? 2ull * bytes_.u16(loca.offset + 2ull * index + 2)
                                      : bytes_.u32(loca.offset + 4ull * index + 4);
        // The short format stores half the offset, hence the doubling above. Entries that run
        // backwards are marked with the largest length, which checkGlyphs() refuses.
        return {from, to >= from ? to - from : UINT64_MAX};
    }

    Fault checkGlyphs() {
        const Table& glyf = tables_["glyf"];
        for (uint32_t index = 0; index < glyphCount_; ++index) {
            Table glyph = glyphAt(index);
            if (glyph.length == UINT64_MAX || glyph.offset > glyf.length ||
                glyph.length > glyf.length - glyph.offset)
                return "its glyph " + std::to_string(index) + " lies outside its glyf table";
            // No bytes means no outline, as for a space, and is allowed.
            if (glyph.length == 0)
                continue;
            if (Fault f = checkGlyph(index, {glyf.offset + glyph.offset, glyph.length}))
                return "its glyph " + std::to_string(index) + " " + *f;
        }
        // A second pass, because a composite may name glyphs that come after it, and their parts
        // must be collected first.
        for (uint32_t index = 0; index < glyphCount_; ++index)
            if (Fault f = checkNesting(index, 0))
                return "its glyph " + std::to_string(index) + " " + *f;
        return std::nullopt;
    }

    Fault checkGlyph(uint32_t index, Table glyph) {
        if (glyph.length < 10)
            return std::string("is too short for its header");
        int width = bytes_.s16(glyph.offset + 6) - bytes_.s16(glyph.offset + 2);
        int height = bytes_.s16(glyph.offset + 8) - bytes_.s16(glyph.offset + 4);
        // The scale maps one line height to the pixel size, so this holds the bitmap to about four
        // times the pixel size each way, before padding. With a line height of 2400 a box may span
        // 9600 units.
        if (width < 0 || height < 0 || width > kLargestGlyph * lineHeight_ ||
            height > kLargestGlyph * lineHeight_)
            return std::string("has a box too large or turned inside out");
        int16_t contours = bytes_.s16(glyph.offset);
        // A negative contour count marks a composite glyph.
        if (contours >= 0)
            return checkOutline(glyph, contours);
        return readComponents(index, glyph);
    }

    // Flags, then x and y deltas, all within the glyph's own bytes.
    Fault checkOutline(Table glyph, int contours) {
        const uint64_t end = glyph.offset + glyph.length;
        if (contours == 0)
            return std::nullopt;
        uint64_t at = glyph.offset + 10;
        if (at + 2ull * contours + 2 > end)
            return std::string("runs out before its contours end");
        int previous = -1;
        for (int c = 0; c < contours; ++c) {
            int last = bytes_.u16(at + 2ull * c);
            // Each contour gives the index of its last point, so these must rise; ends of 3 and 7
            // make 8 points.
            if (last <= previous)
                return std::string("has contours that do not follow one another");
            previous = last;
        }
        uint64_t points = static_cast<uint64_t>(previous) + 1;
        at += 2ull * contours;
        // This may jump past the end, which the flag loop catches on its first round, since there
        // is at least one point.
        at += 2 + bytes_.u16(at);  // the instructions
        std::vector<uint8_t> flags;
        flags.reserve(points);
        while (flags.size() < points) {
            if (at >= end)
                return std::string("runs out in its flags");
            uint8_t flag = bytes_.u8(at++);
            flags.push_back(flag);
            // Bit 8 says that the next byte counts further points with the same flag: a 3 there
            // covers four points in all. Repeats beyond the last point are cut off.
            if (flag & 8) {
                if (at >= end)
                    return std::string("runs out in its flags");
                for (int repeat = bytes_.u8(at++); repeat > 0 && flags.size() < points; --repeat)
                    flags.push_back(flag);
            }
        }
        uint64_t coordinates = 0;
        for (uint8_t flag : flags) {
            // Bit 2 stores x in one byte; otherwise bit 16 means x is unchanged and takes none,
            // and without it x takes two. Bits 4 and 32 do the same for y, so flag 0 needs 4 bytes
            // and flag 34 needs 1.
            coordinates += (flag & 2) ? 1 : (flag & 16) ? 0 : 2;
            coordinates += (flag & 4) ? 1 : (flag & 32) ? 0 : 2;
        }
        if (at + coordinates > end)
            return std::string("runs out in its points");
        return std::nullopt;
    }

    Fault readComponents(uint32_t index, Table glyph) {
        const uint64_t end = glyph.offset + glyph.length;
        uint64_t at = glyph.offset + 10;
        // The entry itself marks the glyph as composite for checkNesting().
        std::vector<uint32_t>& parts = components_[index];
        for (;;) {
            if (at + 4 > end)
                return std::string("runs out in its components");
            uint16_t flags = bytes_.u16(at);
            uint16_t part = bytes_.u16(at + 2);
            if (part >= glyphCount_)
                return std::string("is made of a glyph it does not have");
            // Components placed by matching points are not drawn by the rasteriser.
            if (!(flags & 2))
                return std::string("places a component by matching points");
            parts.push_back(part);
            // Flags and glyph number, then the placement in words or bytes, then a scale of one,
            // two or four numbers. Flags 11 (1, 2 and 8) take 4 + 4 + 2 = 10 bytes.
            at += 4 + ((flags & 1) ? 4 : 2);
            if (flags & 8)
                at += 2;
            else if (flags & 64)
                at += 4;
            else if (flags & 128)
                at += 8;
            if (at > end)
                return std::string("runs out in its components");
            // Bit 32 announces another component. Every round moves on by at least 6 bytes, so the
            // loop ends within the glyph.
            if (!(flags & 32))
                return std::nullopt;
        }
    }

    // A composite's components nest no deeper than the rasteriser's recursion may safely go, and none is,
    // through others, made of itself. Each glyph's nesting is worked out once.
    Fault checkNesting(uint32_t index, int depth) {
        // Tested before anything else, so the recursion here is bounded as well.
        if (depth > kDeepestComposite)
            return std::string("is made of glyphs nested too deep, or of itself");
        auto found = components_.find(index);
        if (found == components_.end())
            return std::nullopt;
        if (auto known = nesting_.find(index); known != nesting_.end()) {
            // Adds the known levels below to the depth reached, as if they were walked again: 3
            // levels met at depth 6 make 9, over the limit of 8.
            if (known->second < 0 || depth + known->second > kDeepestComposite)
                return std::string("is made of glyphs nested too deep, or of itself");
            return std::nullopt;
        }
        nesting_[index] = -1;  // under way: meeting it again is a loop
        int height = 0;
        for (uint32_t part : found->second) {
            if (Fault f = checkNesting(part, depth + 1))
                return f;
            auto below = nesting_.find(part);
            // A part without an entry is a plain outline and counts 0, so a composite of plain
            // glyphs has height 1.
            height = std::max(height, 1 + (below == nesting_.end() ? 0 : below->second));
        }
        nesting_[index] = height;
        return std::nullopt;
    }

    Bytes bytes_;
    std::map<std::string, Table> tables_;
    int locFormat_ = 0;
    uint32_t glyphCount_ = 0;
    int lineHeight_ = 0;
    std::map<uint32_t, std::vector<uint32_t>> components_;
    // Composite levels under each composite glyph met so far; -1 while it is being worked out.
    std::map<uint32_t, int> nesting_;
};

}  // namespace

std::optional<std::string> FontCheck::fault(const std::vector<unsigned char>& bytes) {
    return Checker(bytes).run();
}

}  // namespace eng
