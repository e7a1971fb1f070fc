#pragma once
// The table text format of a cell layout, and its parser.
//
// A table is optional white space, "|", the cells separated by "|", optional white space. A cell is
// its corners, each followed by ";". A corner is "x,y,z": three decimal numbers with an optional
// leading minus and an optional exponent, no spaces. The numbers are in the table's right-handed
// frame, z being the planet's vertical; the parser turns (x, y, z) into the world vector (x, z, y).
// The mirror keeps the corners clockwise as seen from outside in the left-handed world.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "planet/BlockData.h"
#include "planet/CellLayouts.h"

namespace game {

// A table that does not follow the format. Lines and columns count from 1, cells and corners from 0
// (a cell's number is its index in table order).
class LayoutParseError : public std::runtime_error {
  public:
    LayoutParseError(int line, int column, const std::string& problem);
    int line() const { return line_; }
    int column() const { return column_; }

  private:
    int line_;
    int column_;
};

// "\n  |x,y,z;x,y,z;...|...\n", each number the shortest text that reads back as the same float.
std::string writeLayoutTable(const std::vector<CellCorners>& cells);

// One BlockData per cell, in table order. Throws LayoutParseError.
std::vector<BlockData> StrToCoordinates(std::string_view table);

// What StrToCoordinates(writeLayoutTable(cells)) gives, without the text: the written numbers read back
// as the very same floats.
std::vector<BlockData> blockDataOf(const std::vector<CellCorners>& cells);

}  // namespace game
