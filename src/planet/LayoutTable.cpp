/*
 * Converts cell layouts between table text, corner lists in the table's frame and block records in
 * the world's frame. Reading cuts the text by "|", then ";", then "," with one shared splitter,
 * and hands offsets into the original text downwards so that a failure at any depth can be
 * reported as a line and column. The parser and the direct conversion both finish with the same
 * axis swap and cell completion, so a change to either step reaches both.
 */
#include "planet/LayoutTable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "engine/platform/NumberText.h"

namespace game {
namespace {

// The table's vertical z is the world's up axis y.
glm::vec3 toWorld(const glm::vec3& corner) {
    return {corner.x, corner.z, corner.y};
}

// The rest of a cell from its corners (in the world's frame).
void completeCell(BlockData& data) {
    // Needs at least one corner, both for the division and for front(); readCell turns an empty
    // cell away before this point.
    glm::vec3 sum(0.0f);
    for (const glm::vec3& corner : data.corners)
        sum += corner;
    // The mean is not pushed back out to unit length, so for corners on the unit sphere it lies
    // inside the sphere.
    data.position = sum / static_cast<float>(data.corners.size());
    data.topleftPoint = data.corners.front();
    data.isPenta = data.corners.size() == 5;
}

bool isWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Through double, so that the text is the float's exact value in the fewest digits that read back as
// that double; the parser's float reading then gives back the very same float. A layout's corners are
// shared by neighbouring cells and its coordinates repeat by symmetry, so each value is written once:
// where the library lacks its own conversion (the browser build), writing numbers was most of start-up.
class NumberWriter {
  public:
    void append(std::string& out, float value) {
        // The key is the bit pattern because 0.0 and -0.0 compare equal as floats, yet have
        // different bits and may need different text.
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        auto [it, added] = written_.try_emplace(bits);
        if (added)
            it->second = eng::shortestText(static_cast<double>(value));
        out += it->second;
    }

  private:
    std::unordered_map<uint32_t, std::string> written_;
};

// Reads a table while knowing where each piece sits in the original text, for the error messages.
class TableReader {
  public:
    explicit TableReader(std::string_view text) : text_(text) {}

    std::vector<BlockData> read() {
        std::size_t begin = 0, end = text_.size();
        while (begin < end && isWhiteSpace(text_[begin]))
            ++begin;
        while (end > begin && isWhiteSpace(text_[end - 1]))
            --end;
        // Bars are skipped at the front only. In "|a|" the last bar leaves an empty piece after
        // it, which readCell rejects as cell 1.
        while (begin < end && text_[begin] == '|')
            ++begin;
        if (begin == end)
            fail(begin, "the layout has no cells");
        rejectInnerWhiteSpace(begin, end);

        std::vector<BlockData> cells;
        forEachPiece(begin, end, '|', [&](std::size_t from, std::size_t to) {
            cells.push_back(readCell(static_cast<int>(cells.size()), from, to));
        });
        return cells;
    }

  private:
    BlockData readCell(int cell, std::size_t begin, std::size_t end) {
        // Kept for the error message, since a cell made only of ";" moves begin up to end.
        const std::size_t cellStart = begin;
        // Stripping the outer ";" keeps the one that closes the last corner from producing an
        // empty corner; a doubled one between corners still reaches readCorner as an empty range.
        while (begin < end && text_[begin] == ';')
            ++begin;
        while (end > begin && text_[end - 1] == ';')
            --end;
        if (begin == end)
            fail(cellStart, "cell " + std::to_string(cell) + " has no corners");

        BlockData data;
        forEachPiece(begin, end, ';', [&](std::size_t from, std::size_t to) {
            data.corners.push_back(readCorner(cell, static_cast<int>(data.corners.size()), from, to));
        });
        completeCell(data);
        return data;
    }

    glm::vec3 readCorner(int cell, int corner, std::size_t begin, std::size_t end) {
        if (begin == end)
            fail(begin, place(cell, corner) + " is empty (two \";\" in a row)");
        std::pair<std::size_t, std::size_t> fields[3];
        std::size_t count = 0;
        forEachPiece(begin, end, ',', [&](std::size_t from, std::size_t to) {
            // Only three ranges fit, but the count runs on, so "1,2,3,4" is reported as having 4
            // numbers.
            if (count < 3)
                fields[count] = {from, to};
            ++count;
        });
        if (count != 3)
            fail(begin, place(cell, corner) + " has " + std::to_string(count) +
                            (count == 1 ? " number" : " numbers") + ", a corner needs three (x,y,z)");
        const float x = readNumber(cell, corner, fields[0].first, fields[0].second);
        const float y = readNumber(cell, corner, fields[1].first, fields[1].second);
        const float z = readNumber(cell, corner, fields[2].first, fields[2].second);
        return toWorld({x, y, z});
    }

    float readNumber(int cell, int corner, std::size_t begin, std::size_t end) {
        if (begin == end)
            fail(begin, place(cell, corner) + " has an empty number");
        const std::string_view text = text_.substr(begin, end - begin);
        // The same coordinates come back cell after cell; each distinct text is read once.
        if (auto known = read_.find(text); known != read_.end())
            return known->second;
        eng::ParsedFloat parsed = eng::readFloat(text);
        // Only finite values enter the cache, so a cache hit needs no further test.
        if (parsed && std::isfinite(parsed.value)) {
            read_.emplace(text, parsed.value);
            return parsed.value;
        }
        const std::string field(text);
        if (parsed.error == eng::NumberError::OutOfRange)
            fail(begin, place(cell, corner) + ": \"" + field + "\" is out of the range of a float");
        fail(begin, place(cell, corner) + ": \"" + field + "\" is not a decimal number");
    }

    static std::string place(int cell, int corner) {
        return "corner " + std::to_string(corner) + " of cell " + std::to_string(cell);
    }

    // Every white space character sorts at or below ' ', so one vectorisable pass rules them out.
    void rejectInnerWhiteSpace(std::size_t begin, std::size_t end) {
        // The cast matters where char is signed: a byte from 0x80 up would be negative there and
        // look like a control character. Other control characters also raise the flag, so the
        // second pass decides exactly and finds the position.
        bool suspect = false;
        for (std::size_t i = begin; i < end; ++i)
            suspect |= static_cast<unsigned char>(text_[i]) <= ' ';
        if (!suspect)
            return;
        for (std::size_t i = begin; i < end; ++i) {
            if (isWhiteSpace(text_[i]))
                fail(i,
                     "white space inside the table (it may only come before the first and after the last "
                     "cell)");
        }
    }

    template <typename PieceFn>
    void forEachPiece(std::size_t begin, std::size_t end, char separator, PieceFn&& piece) {
        // Cut at the end but not at the beginning, so that find returns offsets into the whole
        // text.
        const std::string_view range = text_.substr(0, end);
        std::size_t from = begin;
        while (true) {
            // Without a further separator find gives npos, which min turns into end. The last
            // piece is therefore always delivered, even when empty: "a," gives "a" and "", and an
            // empty range gives one empty piece.
            const std::size_t at = std::min(range.find(separator, from), end);
            piece(from, at);
            if (at == end)
                return;
            from = at + 1;
        }
    }

    [[noreturn]] void fail(std::size_t offset, const std::string& problem) const {
        int line = 1, column = 1;
        for (std::size_t i = 0; i < offset && i < text_.size(); ++i) {
            if (text_[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        throw LayoutParseError(line, column, problem);
    }

    std::string_view text_;
    // The keys are views into the table text, so that text must outlive the reader.
    std::unordered_map<std::string_view, float> read_;
};

}  // namespace

LayoutParseError::LayoutParseError(int line, int column, const std::string& problem)
    : std::runtime_error("layout table, line " + std::to_string(line) + ", column " + std::to_string(column) +
                         ": " + problem),
      line_(line),
      column_(column) {}

std::string writeLayoutTable(const std::vector<CellCorners>& cells) {
    // One writer serves the whole table, so a value shared between cells is converted once.
    NumberWriter numbers;
    // The line break and indent here, like the final line break, are outer white space that the
    // reader trims. Corners are written without the axis swap, which belongs to reading.
    std::string out = "\n  ";
    for (const CellCorners& cell : cells) {
        out += '|';
        for (const glm::vec3& corner : cell) {
            numbers.append(out, corner.x);
            out += ',';
            numbers.append(out, corner.y);
            out += ',';
            numbers.append(out, corner.z);
            out += ';';
        }
    }
    out += '\n';
    return out;
}

std::vector<BlockData> StrToCoordinates(std::string_view table) {
    return TableReader(table).read();
}

std::vector<BlockData> blockDataOf(const std::vector<CellCorners>& cells) {
    std::vector<BlockData> blocks(cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        blocks[i].corners.reserve(cells[i].size());
        for (const glm::vec3& corner : cells[i])
            blocks[i].corners.push_back(toWorld(corner));
        // Must follow the corner loop, because the centre, first corner and pentagon flag are all
        // taken from the finished list.
        completeCell(blocks[i]);
    }
    return blocks;
}

}  // namespace game
