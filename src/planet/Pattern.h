#pragma once
// The built-in cell layout of one shell, by growing size. Any other value builds the smallest.

#include <cstdint>

namespace game {

enum class Pattern : int32_t {
    One = 0,    // class1x1, 32 cells
    Two = 1,    // class2x1, 92 cells
    Three = 2,  // class1x2, 122 cells
    Four = 3,   // class1x3, 272 cells
    Five = 4,   // class2x2, 362 cells
    Six = 5,    // class2x3, 812 cells
};

}  // namespace game
