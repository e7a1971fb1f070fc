#pragma once
// Text in the world, laid out in its node's x-y plane (readable from a camera looking along +z), or
// facing the camera.
// `size` is the height of one line in world units; lines are split at '\n'.

#include <string>

#include "engine/math/Math.h"
#include "engine/render/Overlay.h"
#include "engine/scene/Component.h"

namespace eng {

class TextMesh : public ComponentOf<TextMesh> {
  public:
    static constexpr const char* kTypeName = "TextMesh";

    std::string text;
    float size = 1.0f;
    Vec4 color{1.0f};
    Vec4 outlineColor{0.0f, 0.0f, 0.0f, 0.0f};
    float outlineWidth = 0.0f;                // world units
    TextAlign alignment = TextAlign::Center;  // 0 left, 1 centre, 2 right
    bool bold = false;
    // Turned towards the camera whatever the node's rotation (floating labels).
    bool faceCamera = false;

    void describe(Fields& f) override {
        f.field("text", text);
        f.field("size", size);
        f.field("color", color);
        f.field("outlineColor", outlineColor);
        f.field("outlineWidth", outlineWidth);
        f.field("alignment", alignment);
        f.field("bold", bold);
        f.field("faceCamera", faceCamera);
    }
    void created() override;
    void removed() override;
};

}  // namespace eng
