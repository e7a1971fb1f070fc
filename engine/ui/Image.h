#pragma once
// An element whose purpose is its picture (`background-image`, multiplied by `tint`). It is a kind of
// its own so that code can look pictures up by kind, as it does labels and buttons.

#include "engine/ui/Element.h"

namespace eng {

class Image : public Element {};

}  // namespace eng
