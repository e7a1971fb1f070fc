// The built-in cell layouts, their table text and its parser.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <regex>
#include <sstream>
#include <tuple>

#include "planet/CellLayouts.h"
#include "planet/LayoutCommand.h"
#include "planet/LayoutTable.h"

namespace game {
namespace {

// Checks the planets' cell layouts from the generated corners, through their text form, to the
// block data read back from it. Most tests walk kSizes, fetch a layout by name and compare what
// layoutTable, StrToCoordinates and CellLayouts::cells give for it. The geometry tests check
// counts, pentagon directions, winding and closure; the table tests check the text format, exact
// round trips and the errors for malformed input. Two frames are in play: CellLayouts::cells and
// the text use the table's frame, with z up, while BlockData is in the world frame, with y up. The
// last test covers the command that prints a table or refuses a name.
struct LayoutSize {
    std::string_view name;
    int cells;
    int pentagons;
    int hexagons;
};

// The rows stand in the order of CellLayouts::kNames, which the first test compares by index.
// Pentagons and hexagons add up to the cell count, as in 12 + 80 = 92, which leaves no room for
// other shapes.
const LayoutSize kSizes[] = {{"class1x1", 32, 12, 20},   {"class2x1", 92, 12, 80},
                             {"class1x2", 122, 12, 110}, {"class1x3", 272, 12, 260},
                             {"class2x2", 362, 12, 350}, {"class2x3", 812, 12, 800}};

// Swapping y and z turns the table's up axis into the world's: (0, 0, 1) becomes (0, 1, 0). A swap
// of two axes is a mirror, so it also reverses the handedness.
glm::vec3 toWorld(const glm::vec3& table) {
    return {table.x, table.z, table.y};
}

// Sum of the fan's cross products: for a flat convex polygon, its normal scaled by twice its area.
glm::vec3 windingNormal(const std::vector<glm::vec3>& corners, const glm::vec3& centre) {
    glm::vec3 sum(0.0f);
    // The modulo joins the last corner back to the first; without it the fan would lack its
    // closing triangle.
    for (std::size_t i = 0; i < corners.size(); ++i)
        sum += glm::cross(corners[i] - centre, corners[(i + 1) % corners.size()] - centre);
    return sum;
}

// The tolerance holds for each component on its own, not for the distance between the points.
void expectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance,
                const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

TEST(CellLayouts, EveryLayoutHasItsCellCountWithTwelvePentagons) {
    // A fatal check, because the loop below indexes kNames with positions taken from kSizes.
    ASSERT_EQ(std::size(kSizes), CellLayouts::kNames.size());
    for (std::size_t i = 0; i < std::size(kSizes); ++i) {
        const LayoutSize& size = kSizes[i];
        EXPECT_EQ(CellLayouts::kNames[i], size.name) << "names follow the pattern values";
        std::vector<BlockData> cells = StrToCoordinates(layoutTable(size.name));
        int pentagons = 0, hexagons = 0;
        for (const BlockData& cell : cells) {
            // The two counts rest on different evidence, the parser's flag here and the number of
            // corners on the next line, so a flag that disagrees with the shape upsets the totals.
            pentagons += cell.isPenta;
            hexagons += cell.corners.size() == 6;
        }
        EXPECT_EQ(static_cast<int>(cells.size()), size.cells) << size.name;
        EXPECT_EQ(pentagons, size.pentagons) << size.name;
        EXPECT_EQ(hexagons, size.hexagons) << size.name;
    }
}

TEST(CellLayouts, PentagonsSitOnTheIcosahedronVerticesInTheirOrder) {
    // The two rings of an icosahedron in the unit sphere lie at heights of plus and minus
    // 1/sqrt(5), about 0.447, at 2/sqrt(5), about 0.894, from the axis. The squares 0.2 + 0.8 give
    // length 1.
    const float ringY = 1.0f / std::sqrt(5.0f);
    const float ringDistance = 2.0f / std::sqrt(5.0f);
    std::vector<glm::vec3> expected = {{0, 1, 0}};
    // The upper ring starts at -90 degrees and the lower one 36 degrees further on, half of the 72
    // degree step, so the lower vertices sit between the upper ones.
    for (float startAzimuth : {-90.0f, -54.0f}) {
        for (int i = 0; i < 5; ++i) {
            const float azimuth = glm::radians(startAzimuth + 72.0f * i);
            const float y = startAzimuth == -90.0f ? ringY : -ringY;
            expected.push_back({ringDistance * std::cos(azimuth), y, ringDistance * std::sin(azimuth)});
        }
    }
    expected.push_back({0, -1, 0});
    // Guards the expected list itself. Index 0 is the top pole, 1 to 5 the upper ring and 6 to 10
    // the lower, so index 8 is the lower ring's third vertex: -54 + 2 * 72 = 90 degrees.
    expectNear(expected[1], {0, ringY, -ringDistance}, 1e-6f, "upper ring starts at world -z");
    expectNear(expected[8], {0, -ringY, ringDistance}, 1e-6f, "lower ring at 90 degrees is at world +z");

    for (const LayoutSize& size : kSizes) {
        // Filtering keeps the table's order, so this also pins the order in which the pentagons
        // appear. The centres are normalised because a flat cell's centre lies inside the sphere,
        // and only its direction can be compared with a vertex.
        std::vector<glm::vec3> pentagonDirections;
        for (const BlockData& cell : StrToCoordinates(layoutTable(size.name))) {
            if (cell.isPenta)
                pentagonDirections.push_back(glm::normalize(cell.position));
        }
        ASSERT_EQ(pentagonDirections.size(), expected.size()) << size.name;
        for (std::size_t i = 0; i < expected.size(); ++i)
            expectNear(pentagonDirections[i], expected[i], 1e-5f,
                       std::string(size.name) + " pentagon " + std::to_string(i));
    }

    // In the smallest layout the 20 hexagons come first, as cells 0 to 19, and the pentagons fill
    // 20 to 31.
    std::vector<BlockData> smallest = StrToCoordinates(layoutTable("class1x1"));
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(smallest[i].isPenta, i >= 20) << "cell " << i;
}

// In the table's right-handed frame a clockwise cell's fan normal points inwards; the parser's
// mirror into the left-handed world flips the cross product, so there it points outwards, which is
// clockwise as seen from outside in that world's own handedness.
TEST(CellLayouts, CornersRunClockwiseFromOutsideInBothFrames) {
    for (const LayoutSize& size : kSizes) {
        const std::vector<CellCorners>& tableCells = CellLayouts::cells(size.name);
        std::vector<BlockData> worldCells = StrToCoordinates(layoutTable(size.name));
        ASSERT_EQ(tableCells.size(), worldCells.size());
        for (std::size_t i = 0; i < worldCells.size(); ++i) {
            const BlockData& cell = worldCells[i];
            // The generated cells carry corners only, so their centre is worked out here as the
            // mean; the parsed cells bring theirs as position.
            glm::vec3 tableCentre(0.0f);
            for (const glm::vec3& corner : tableCells[i])
                tableCentre += corner / static_cast<float>(tableCells[i].size());
            // The centre doubles as the outward direction, since the sphere is centred on the
            // origin. A negative dot product therefore means that the fan's normal points inwards.
            EXPECT_LT(glm::dot(windingNormal(tableCells[i], tableCentre), tableCentre), 0.0f)
                << size.name << " cell " << i;
            EXPECT_GT(glm::dot(windingNormal(cell.corners, cell.position), cell.position), 0.0f)
                << size.name << " cell " << i;
            // The corners lie on the unit sphere, so the mean of a cell's corners falls a little
            // below it, which is why the centre's length must stay under 1. The smallest layout's
            // top pentagon has its centre at about 0.939.
            for (const glm::vec3& corner : cell.corners)
                EXPECT_NEAR(glm::length(corner), 1.0f, 1e-6f) << size.name << " cell " << i;
            EXPECT_GT(glm::length(cell.position), 0.9f) << size.name << " cell " << i;
            EXPECT_LT(glm::length(cell.position), 1.0f) << size.name << " cell " << i;
        }
    }
}

// Every side of a cell is the reversed side of exactly one other cell and every corner belongs to
// three cells: the cells close up into one consistently wound polyhedron without gaps or overlaps.
TEST(CellLayouts, CellsTileTheSphereWithoutGapsOrOverlaps) {
    using Key = std::tuple<float, float, float>;
    // The keys compare coordinates without any tolerance, so neighbouring cells must hold exactly
    // equal floats for a shared corner. A difference in the last bit would count as a separate
    // corner and leave sides without a partner.
    auto key = [](const glm::vec3& p) { return Key{p.x, p.y, p.z}; };
    for (const LayoutSize& size : kSizes) {
        std::map<std::pair<Key, Key>, int> sides;
        std::map<Key, int> cellsAtCorner;
        for (const CellCorners& cell : CellLayouts::cells(size.name)) {
            for (std::size_t i = 0; i < cell.size(); ++i) {
                // Sides are stored with their direction, so the same edge walked from the other
                // end is a different entry.
                ++sides[{key(cell[i]), key(cell[(i + 1) % cell.size()])}];
                ++cellsAtCorner[key(cell[i])];
            }
        }
        // This follows from Euler's formula V - E + F = 2. With three cells at each corner E is 3V
        // / 2, which gives V = 2(F - 2): 32 cells need 60 corners.
        EXPECT_EQ(static_cast<int>(cellsAtCorner.size()), 2 * (size.cells - 2)) << size.name;
        for (const auto& [corner, count] : cellsAtCorner)
            EXPECT_EQ(count, 3) << size.name;
        // A count of 2 would mean two cells run along an edge the same way, so they overlap or one
        // is wound backwards. A missing reverse would mean a gap.
        for (const auto& [side, count] : sides) {
            EXPECT_EQ(count, 1) << size.name;
            EXPECT_EQ(sides.count({side.second, side.first}), 1u) << size.name;
        }
    }
}

TEST(CellLayouts, SmallestLayoutMatchesItsTellingRows) {
    // Neighbouring literals join into one string, so a number may be split between two of them,
    // such as "-0." and the digits after it. The row holds six corners.
    const std::string cell0 =
        "-6.305926034758791e-17,-0.3432786166667938,0.9392336010932922;0.32647737860679626,-0."
        "10607891529798508,"
        "0.9392336010932922;0.6529546976089478,-0.21215783059597015,0.7270758152008057;0.6529546976089478,-0."
        "5554364323616028,0.5149179697036743;0.32647737860679626,-0.7926360964775085,0.5149179697036743;-1."
        "2611850746028602e-16,-0.6865571737289429,0.7270758152008057;";
    // Its first two corners are cell 0's second and first, so the two cells share that side and
    // walk it in opposite directions.
    const std::string cell20 =
        "0.32647737860679626,-0.10607891529798508,0.9392336010932922;-6.305926034758791e-17,-0."
        "3432786166667938,0."
        "9392336010932922;-0.32647737860679626,-0.10607891529798508,0.9392336010932922;-0.20177412033081055,"
        "0."
        "27771827578544617,0.9392336010932922;0.20177412033081055,0.27771827578544617,0.9392336010932922;";
    std::vector<BlockData> cells = StrToCoordinates(layoutTable("class1x1"));
    const std::pair<int, const std::string*> rows[] = {{0, &cell0}, {20, &cell20}};
    for (const auto& [index, row] : rows) {
        // A row without any '|' parses as a single cell, hence at(0). Both sides go through the
        // parser, so they are compared in the world frame.
        BlockData quoted = StrToCoordinates(*row).at(0);
        const BlockData& made = cells.at(index);
        ASSERT_EQ(made.corners.size(), quoted.corners.size()) << "cell " << index;
        for (std::size_t i = 0; i < quoted.corners.size(); ++i)
            expectNear(made.corners[i], quoted.corners[i], 1e-6f,
                       "cell " + std::to_string(index) + " corner " + std::to_string(i));
    }
    EXPECT_TRUE(cells[20].isPenta);
    expectNear(cells[20].position, {0.0f, 0.9392336f, 0.0f}, 1e-6f, "top pole pentagon centre");
    // Equal heights all round show that the cell lies flat across the pole, at the same height as
    // its centre.
    for (const glm::vec3& corner : cells[20].corners)
        EXPECT_NEAR(corner.y, 0.9392336f, 1e-6f);
}

TEST(LayoutTable, BuiltInTablesFollowTheFormatAndReadBackToTheSameFloats) {
    // Stricter than what the parser accepts: an exponent needs a small e and a sign, and a point
    // needs digits on both sides. The parser also reads "1E+2", ".5" and "2.", which a built-in
    // table must not contain.
    const std::regex number(R"(-?[0-9]+(\.[0-9]+)?(e[-+][0-9]+)?)");
    for (const LayoutSize& size : kSizes) {
        const std::string& table = layoutTable(size.name);
        ASSERT_EQ(table.substr(0, 4), "\n  |") << size.name;
        ASSERT_EQ(table.back(), '\n') << size.name;
        // Drops the four characters of the opening and the final newline, five in all. What is
        // left has a '|' only between cells, so 32 cells show 31 of them.
        const std::string body = table.substr(4, table.size() - 5);
        EXPECT_EQ(std::count(body.begin(), body.end(), '|'), size.cells - 1) << size.name;

        std::stringstream cells(body);
        std::string cell, corner, field;
        while (std::getline(cells, cell, '|')) {
            // The split below yields the same corners with or without a final ';', so its presence
            // has to be checked here.
            ASSERT_EQ(cell.back(), ';') << size.name;
            std::stringstream corners(cell);
            while (std::getline(corners, corner, ';')) {
                std::stringstream fields(corner);
                int count = 0;
                while (std::getline(fields, field, ',')) {
                    ++count;
                    EXPECT_TRUE(std::regex_match(field, number)) << size.name << ": " << field;
                }
                EXPECT_EQ(count, 3) << size.name << ": " << corner;
            }
        }

        const std::vector<CellCorners>& made = CellLayouts::cells(size.name);
        std::vector<BlockData> read = StrToCoordinates(table);
        ASSERT_EQ(read.size(), made.size());
        for (std::size_t i = 0; i < made.size(); ++i) {
            ASSERT_EQ(read[i].corners.size(), made[i].size());
            for (std::size_t c = 0; c < made[i].size(); ++c)
                ASSERT_EQ(read[i].corners[c], toWorld(made[i][c]))
                    << size.name << " cell " << i << " corner " << c;
        }
        // The planets take their blocks' data from the cells without the text: the same to the bit.
        std::vector<BlockData> direct = blockDataOf(made);
        ASSERT_EQ(direct.size(), read.size());
        for (std::size_t i = 0; i < read.size(); ++i) {
            EXPECT_EQ(direct[i].corners, read[i].corners) << size.name << " cell " << i;
            EXPECT_EQ(direct[i].position, read[i].position) << size.name << " cell " << i;
            EXPECT_EQ(direct[i].topleftPoint, read[i].topleftPoint) << size.name << " cell " << i;
            EXPECT_EQ(direct[i].isPenta, read[i].isPenta) << size.name << " cell " << i;
        }
    }
}

TEST(LayoutTable, ReadsTheFormatsCornerCases) {
    struct Case {
        const char* text;
        std::vector<std::vector<glm::vec3>> corners;  // world frame
    };
    // Covers what may vary: white space around the table, a missing first '|' or several of them,
    // spare ';' at either end of a cell and a missing last one. A spare ';' between two corners is
    // an error, as the malformed cases show. The expected corners have y and z swapped, so 1,2,3
    // reads as (1, 3, 2).
    const Case cases[] = {
        {"1,2,3;", {{{1, 3, 2}}}},
        {"\n  |1,2,3;4,5,6;|7,8,9;\n  ", {{{1, 3, 2}, {4, 6, 5}}, {{7, 9, 8}}}},
        {"\r\n\t|1,2,3;\r\n", {{{1, 3, 2}}}},
        {"|||1,2,3;", {{{1, 3, 2}}}},
        {"|;;1,2,3;;|4,5,6", {{{1, 3, 2}}, {{4, 6, 5}}}},
        {"|-6.305926034758791e-17,1E+2,.5;-0,2.,1e-3;",
         {{{-6.305926e-17f, 0.5f, 100.0f}, {0.0f, 0.001f, 2.0f}}}},
    };
    for (const Case& c : cases) {
        std::vector<BlockData> cells = StrToCoordinates(c.text);
        ASSERT_EQ(cells.size(), c.corners.size()) << c.text;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            EXPECT_EQ(cells[i].corners, c.corners[i]) << c.text << " cell " << i;
            EXPECT_EQ(cells[i].topleftPoint, c.corners[i].front()) << c.text;
        }
    }
}

TEST(LayoutTable, CellCentreIsTheMeanOfItsCornersAndFiveCornersMakeAPentagon) {
    // The corners lie on a line, which makes the means easy to follow: 1 to 5 average 3, and 1 to
    // 6 average 3.5. The second cell's values sit in the table's y and so come out in the world's
    // z.
    std::vector<BlockData> cells =
        StrToCoordinates("|1,0,0;2,0,0;3,0,0;4,0,0;5,0,0;|0,1,0;0,2,0;0,3,0;0,4,0;0,5,0;0,6,0;");
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_TRUE(cells[0].isPenta);
    EXPECT_EQ(cells[0].position, glm::vec3(3, 0, 0));
    EXPECT_EQ(cells[0].topleftPoint, glm::vec3(1, 0, 0));
    EXPECT_FALSE(cells[1].isPenta);
    EXPECT_EQ(cells[1].position, glm::vec3(0, 0, 3.5f));
}

TEST(LayoutTable, MalformedTablesFailNamingLineColumnAndProblem) {
    struct Case {
        const char* text;
        int line;
        int column;
        const char* problem;
    };
    // Lines and columns count from 1, cells and corners from 0. The column marks where the faulty
    // piece starts: in "|1,2,3;|4,x,6;" the x is the eleventh character. Where something is
    // missing at the end, it is one past the last character, as with 9 for the eight characters of
    // "|1,2,3;|".
    const Case cases[] = {
        {"", 1, 1, "no cells"},
        {"  \n  ", 2, 3, "no cells"},
        {"\n  |||", 2, 6, "no cells"},
        {"|1,2,3;|", 1, 9, "cell 1 has no corners"},
        {"|1,2,3;||4,5,6;", 1, 9, "cell 1 has no corners"},
        {"\n  |1,2,3;4,5;", 2, 10, "corner 1 of cell 0 has 2 numbers"},
        {"|1,2,3,4;", 1, 2, "corner 0 of cell 0 has 4 numbers"},
        {"|1,2,3;;4,5,6;", 1, 8, "corner 1 of cell 0 is empty"},
        {"|1,,3;", 1, 4, "has an empty number"},
        {"|1,2,3;|4,x,6;", 1, 11, "\"x\" is not a decimal number"},
        {"|1,2,3;|4,5,6e;", 1, 13, "\"6e\" is not a decimal number"},
        {"|1.5.2,0,0;", 1, 2, "\"1.5.2\" is not a decimal number"},
        {"|+1,0,0;", 1, 2, "\"+1\" is not a decimal number"},
        {"|nan,0,0;", 1, 2, "\"nan\" is not a decimal number"},
        {"|0,inf,0;", 1, 4, "\"inf\" is not a decimal number"},
        {"|0,0,1e99;", 1, 6, "\"1e99\" is out of the range of a float"},
        {"|0,0,1;\n|1,0,0;", 1, 8, "white space inside the table"},
        {"|0, 0,1;", 1, 4, "white space inside the table"},
    };
    for (const Case& c : cases) {
        try {
            StrToCoordinates(c.text);
            // Not fatal, so the remaining cases still run after a table that was wrongly accepted.
            ADD_FAILURE() << "no error for: " << c.text;
        } catch (const LayoutParseError& error) {
            EXPECT_EQ(error.line(), c.line) << c.text;
            EXPECT_EQ(error.column(), c.column) << c.text;
            EXPECT_NE(std::string(error.what()).find(c.problem), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find("line " + std::to_string(c.line)), std::string::npos)
                << error.what();
        }
    }
}

TEST(LayoutCommand, PrintsTheTableOrNamesTheValidLayouts) {
    LayoutCommandOutput good = runLayoutCommand("class2x3");
    EXPECT_EQ(good.exitCode, 0);
    EXPECT_EQ(good.out, layoutTable("class2x3"));
    EXPECT_EQ(good.err, "");

    // An unknown name, an empty one and a known one in capitals are all refused, so names must
    // match in case too.
    for (std::string_view bad : {"class3x1", "", "CLASS1X1"}) {
        LayoutCommandOutput refused = runLayoutCommand(bad);
        EXPECT_EQ(refused.exitCode, 2);
        EXPECT_EQ(refused.out, "");
        const std::string& message = refused.err;
        // One newline, found at the very end, means that the message is a single complete line.
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
        EXPECT_EQ(message.back(), '\n');
        for (std::string_view name : CellLayouts::kNames)
            EXPECT_NE(message.find(name), std::string::npos) << message;
    }
    // The command reports a bad name through its exit code and error text, whereas layoutTable
    // throws.
    EXPECT_THROW(layoutTable("class0x0"), UnknownLayoutError);
}

}  // namespace
}  // namespace game
