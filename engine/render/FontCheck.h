#pragma once
// Checks a TrueType font's bytes before the glyph rasteriser reads them. The rasteriser trusts every
// offset and count in the file, so a spoiled font would make it read far outside the bytes; this walks
// what it will read (the table directory, the character map, the metrics, every glyph's outline and the
// composite glyphs' references) and tells the first thing that does not fit inside the file.

#include <optional>
#include <string>
#include <vector>

namespace eng {

class FontCheck {
  public:
    // Why the bytes are no font the rasteriser can read safely, or nullopt when they are.
    static std::optional<std::string> fault(const std::vector<unsigned char>& bytes);
};

}  // namespace eng
