#pragma once
// A picture drawn by code, for the tools that make the game's textures. Every pixel averages 4×4
// samples of a shading function, weighting the (straight, not premultiplied) colours by their coverage,
// so edges come out smooth.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Image.h"

namespace tools {

class Canvas {
  public:
    Canvas(int width, int height)
        : width_(width),
          height_(height),
          rgba_(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0) {}
    explicit Canvas(int size) : Canvas(size, size) {}

    // Fills every pixel with shade(p), p in pixels with y up.
    void paintPixels(const std::function<eng::Vec4(eng::Vec2)>& shade) {
        constexpr int kSamples = 4;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                eng::Vec4 sum(0.0f);
                for (int sy = 0; sy < kSamples; ++sy)
                    for (int sx = 0; sx < kSamples; ++sx) {
                        eng::Vec2 p(
                            static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / kSamples,
                            static_cast<float>(height_ - y) - (static_cast<float>(sy) + 0.5f) / kSamples);
                        eng::Vec4 c = shade(p);
                        sum += eng::Vec4(eng::Vec3(c) * c.a, c.a);
                    }
                sum /= static_cast<float>(kSamples * kSamples);
                store(x, y, sum);
            }
    }

    // Fills every pixel with shade(p), p in [0, 1]² across the picture, y up.
    void paint(const std::function<eng::Vec4(eng::Vec2)>& shade) {
        eng::Vec2 size(static_cast<float>(width_), static_cast<float>(height_));
        paintPixels([&](eng::Vec2 p) { return shade(p / size); });
    }

    int width() const { return width_; }
    int height() const { return height_; }
    bool save(const std::string& path) const {
        return eng::Image::writePng(path, width_, height_, rgba_.data());
    }

  private:
    void store(int x, int y, const eng::Vec4& premultiplied) {
        eng::Vec3 color =
            premultiplied.a > 0.0f ? eng::Vec3(premultiplied) / premultiplied.a : eng::Vec3(0.0f);
        size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
        for (int i = 0; i < 3; ++i)
            rgba_[at + static_cast<size_t>(i)] =
                static_cast<uint8_t>(std::clamp(color[i], 0.0f, 1.0f) * 255.0f + 0.5f);
        rgba_[at + 3] = static_cast<uint8_t>(std::clamp(premultiplied.a, 0.0f, 1.0f) * 255.0f + 0.5f);
    }

    int width_;
    int height_;
    std::vector<uint8_t> rgba_;
};

}  // namespace tools
