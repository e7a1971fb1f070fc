// Cell layout tables. A table either fails with a LayoutParseError or gives cells whose every corner is a
// finite number, and writing those cells back gives a table that reads as the very same cells.

#include <cmath>
#include <vector>

#include "FuzzSupport.h"
#include "planet/LayoutTable.h"
#include "planet/PlanetCreator.h"

namespace {

using game::BlockData;

// The table's frame from the world's: the same swap of y and z the parser makes.
std::vector<game::CellCorners> tableCorners(const std::vector<BlockData>& cells) {
    std::vector<game::CellCorners> out;
    for (const BlockData& cell : cells) {
        game::CellCorners corners;
        for (const glm::vec3& c : cell.corners)
            corners.emplace_back(c.x, c.z, c.y);
        out.push_back(corners);
    }
    return out;
}

void checkCells(const std::vector<BlockData>& cells) {
    if (cells.empty())
        fuzz::broken("a table was read without cells");
    for (const BlockData& cell : cells) {
        if (cell.corners.empty())
            fuzz::broken("a cell was read without corners");
        for (const glm::vec3& c : cell.corners)
            if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z))
                fuzz::broken("a corner was read that is not a finite number");
        if (cell.isPenta != (cell.corners.size() == 5) || cell.topleftPoint != cell.corners.front())
            fuzz::broken("a cell's summary does not match its corners");
    }
}

bool sameCorners(const std::vector<BlockData>& a, const std::vector<BlockData>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].corners != b[i].corners)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<BlockData> cells;
    try {
        cells = game::PlanetCreator::StrToCoordinates(fuzz::textOf(data, size));
    } catch (const game::LayoutParseError& error) {
        if (error.line() < 1 || error.column() < 1)
            fuzz::broken("a layout error points before the start of the text");
        return 0;
    }
    checkCells(cells);
    std::string written = game::writeLayoutTable(tableCorners(cells));
    std::vector<BlockData> reread;
    try {
        reread = game::StrToCoordinates(written);
    } catch (const game::LayoutParseError& error) {
        fuzz::broken(std::string("a written table cannot be read back: ") + error.what());
    }
    if (!sameCorners(cells, reread))
        fuzz::broken("a written table reads back as other cells");
    return 0;
}
