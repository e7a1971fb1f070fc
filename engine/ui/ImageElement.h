#pragma once
// The <Image> tag: an element whose purpose is its picture (`background-image`, multiplied by `tint`).
// A kind of its own so that code can look pictures up by kind, as it does labels and buttons; the name
// keeps it apart from eng::Image, the pixels of a picture file.

#include "engine/ui/Element.h"

namespace eng {

class ImageElement : public Element {};

}  // namespace eng
