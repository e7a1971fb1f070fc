#pragma once
// The six built-in cell layouts: Goldberg polyhedra GP(1,1), GP(3,0), GP(2,2), GP(3,3), GP(6,0) and
// GP(9,0) on the unit sphere, all in one fixed orientation. They are made from a flat, subdivided
// icosahedron when first asked for and kept for the rest of the run, so every planet build reads the
// same numbers.

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace game {

// One cell's corners on the unit sphere in the table's frame (right-handed, z is the planet's
// vertical), clockwise as seen from outside.
using CellCorners = std::vector<glm::vec3>;

class UnknownLayoutError : public std::invalid_argument {
  public:
    using std::invalid_argument::invalid_argument;
};

class CellLayouts {
  public:
    // In the order of the planet builder's pattern values 0 to 5, which is also by growing size.
    static constexpr std::array<std::string_view, 6> kNames = {"class1x1", "class2x1", "class1x2",
                                                               "class1x3", "class2x2", "class2x3"};

    static bool isKnown(std::string_view name);
    // "class1x1, class2x1, ..." for messages.
    static std::string namesList();

    // Throw UnknownLayoutError for a name outside kNames.
    static const std::vector<CellCorners>& cells(std::string_view name);
    static const std::string& table(std::string_view name);

    // The generating rule. `frequency` (1 to 3) splits every icosahedron face into frequency²
    // triangles; `refined` adds one more split at the triangle centroids (the class2x layouts).
    // Triangle cells come first, then vertex cells, the twelve pentagons first among those.
    static std::vector<CellCorners> generate(int frequency, bool refined);
};

// The named built-in layout in the table text format. Throws UnknownLayoutError.
const std::string& layoutTable(std::string_view name);

}  // namespace game
