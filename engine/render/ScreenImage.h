#pragma once
// A picture or a plain colour that fills the whole screen: behind the scene (a background) or, with
// `overScene`, over the 3D scene and under the overlay (a flash or a fade). A picture keeps its aspect
// and covers the screen. The colour tints the picture; tweens drive it through getColor/setColor.

#include <string>

#include "engine/math/Math.h"
#include "engine/scene/Component.h"

namespace eng {

class ScreenImage : public ComponentOf<ScreenImage> {
  public:
    static constexpr const char* kTypeName = "ScreenImage";

    Vec4 color{1.0f};
    std::string image;  // content-relative picture path; empty: the plain colour
    bool overScene = false;

    void describe(Fields& f) override {
        f.field("color", color);
        f.field("image", image);
        f.field("overScene", overScene);
    }
    void created() override;
    void removed() override;

    Vec4 getColor() const { return color; }
    void setColor(const Vec4& value) { color = value; }
    const std::string& getImage() const { return image; }
    void setImage(std::string path) { image = std::move(path); }
};

}  // namespace eng
