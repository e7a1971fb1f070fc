#pragma once
// Checks a picture's bytes before stb_image decodes them. stb believes the lengths a PNG chunk gives
// (setting aside gigabytes for a spoiled one) and the code counts of a JPEG's Huffman tables (writing
// past its table for too many), so those are held to the file and to the format's limits first.

#include <optional>
#include <string>
#include <string_view>

namespace eng {

class PictureCheck {
  public:
    // Why `bytes` are no PNG or JPEG picture to hand to the decoder, or nullopt when they are.
    static std::optional<std::string> fault(std::string_view bytes);
};

}  // namespace eng
