#pragma once
// The built-in cell layout of one shell, by growing size. Any other value builds the smallest.

#include <cstdint>

#include "engine/scene/Fields.h"

namespace game {

enum class Pattern : int32_t {
    One = 0,    // class1x1, 32 cells
    Two = 1,    // class2x1, 92 cells
    Three = 2,  // class1x2, 122 cells
    Four = 3,   // class1x3, 272 cells
    Five = 4,   // class2x2, 362 cells
    Six = 5,    // class2x3, 812 cells
};

// The names content files write; the numbers still read, so older files load.
inline std::span<const eng::EnumName> enumNames(Pattern) {
    static constexpr eng::EnumName kNames[] = {
        {"One", static_cast<int>(Pattern::One)},     {"Two", static_cast<int>(Pattern::Two)},
        {"Three", static_cast<int>(Pattern::Three)}, {"Four", static_cast<int>(Pattern::Four)},
        {"Five", static_cast<int>(Pattern::Five)},   {"Six", static_cast<int>(Pattern::Six)},
    };
    return kNames;
}

}  // namespace game
