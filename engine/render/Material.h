#pragma once
// How a surface looks under the scene's light: a base colour (times an optional texture), light it gives
// off by itself, and its opacity (below 1 it is drawn with the transparent objects, after the opaque).

#include <string>

#include "engine/math/Math.h"
#include "engine/scene/Fields.h"

namespace eng {

struct Material {
    Vec4 color{1.0f};
    std::string texture;  // content-relative picture path; empty: none
    Vec4 emission{0.0f, 0.0f, 0.0f, 1.0f};
    float opacity = 1.0f;

    void describe(Fields& f) {
        f.field("color", color);
        f.field("texture", texture);
        f.field("emission", emission);
        f.field("opacity", opacity);
    }

    bool transparent() const { return opacity < 0.999f || color.a < 0.999f; }
};

}  // namespace eng
