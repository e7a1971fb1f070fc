#pragma once
// The scene's directional light: it shines along its node's forward axis. Ambient light fills what the
// light does not reach. The renderer uses the first active light.

#include "engine/math/Math.h"
#include "engine/scene/Component.h"

namespace eng {

class Light : public ComponentOf<Light> {
  public:
    static constexpr const char* kTypeName = "Light";

    Vec4 color{1.0f, 0.96f, 0.88f, 1.0f};
    float intensity = 1.0f;
    Vec4 ambientColor{0.35f, 0.4f, 0.5f, 1.0f};

    void describe(Fields& f) override {
        f.field("color", color);
        f.field("intensity", intensity);
        f.field("ambientColor", ambientColor);
    }
    void created() override;
    void removed() override;

    static Light* main(Scene& scene);
};

}  // namespace eng
