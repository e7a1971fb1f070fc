/*
 * Turns a hex colour string into channels from 0 to 1, or nothing when the prefix, length or a
 * digit is wrong.
 */
#include "engine/math/Color.h"

namespace eng {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<Vec4> parseHexColor(std::string_view text) {
    if (text.empty() || text[0] != '#')
        return std::nullopt;
    std::string_view hex = text.substr(1);
    bool shortForm = hex.size() == 3 || hex.size() == 4;
    bool longForm = hex.size() == 6 || hex.size() == 8;
    if (!shortForm && !longForm)
        return std::nullopt;
    for (char c : hex)
        if (hexDigit(c) < 0)
            return std::nullopt;
    // Starts at 1 so that alpha stays opaque when only three channels are given.
    Vec4 color(1.0f);
    size_t channels = shortForm ? hex.size() : hex.size() / 2;
    for (size_t i = 0; i < channels; ++i) {
        // Times 17 doubles a short digit: "8" becomes 0x88 = 8 * 17 = 136, and "f" reaches the
        // full 255.
        int v = shortForm ? hexDigit(hex[i]) * 17 : hexDigit(hex[2 * i]) * 16 + hexDigit(hex[2 * i + 1]);
        color[static_cast<int>(i)] = static_cast<float>(v) / 255.0f;
    }
    return color;
}

}  // namespace eng
