/*
 * Checks that halving a picture averages blocks of pixels, by comparing the result of halved()
 * with a second picture built by the same helper from hand-worked values.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/Image.h"

namespace eng {
namespace {

// A grey picture (r = g = b = a = value) from rows of values, top row first.
Image grey(const std::vector<std::vector<int>>& rows) {
    // Needs at least one row, and rows as long as the first, since the width is read from rows[0]
    // alone.
    Image image;
    image.height = static_cast<int>(rows.size());
    image.width = static_cast<int>(rows[0].size());
    for (const auto& row : rows)
        for (int value : row)
            for (int c = 0; c < 4; ++c)
                image.rgba.push_back(static_cast<uint8_t>(value));
    return image;
}

TEST(RenderImageTest, EachMipmapLevelAveragesTheBlocksItCovers) {
    struct Case {
        const char* name;
        std::vector<std::vector<int>> rows;
        std::vector<std::vector<int>> expected;
    };
    // In the first case the right block is (10 + 10 + 20 + 22) / 4 = 15.5, which must round up to
    // 16.
    const std::vector<Case> cases = {
        {"even", {{0, 4, 10, 10}, {8, 0, 20, 22}}, {{3, 16}}},
        {"odd columns fold into the last block", {{0, 3, 9}, {0, 3, 9}, {0, 3, 9}}, {{4}}},
        {"one column stays one wide", {{2}, {4}, {1}, {1}, {7}}, {{3}, {3}}},
        {"a single pixel stays", {{200}}, {{200}}},
    };
    for (const Case& c : cases) {
        Image half = grey(c.rows).halved();
        Image expected = grey(c.expected);
        EXPECT_EQ(half.width, expected.width) << c.name;
        EXPECT_EQ(half.height, expected.height) << c.name;
        EXPECT_EQ(half.rgba, expected.rgba) << c.name;
    }
}

}  // namespace
}  // namespace eng
