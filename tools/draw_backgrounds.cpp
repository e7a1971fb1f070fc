// Draws the pictures that fill the screen behind the planet into content/textures/ (run it after changing
// them):
//   draw_backgrounds [CONTENT_DIR]
// sky_background.png: the sky of a level, deep blue at the top to a soft teal near the horizon.
// victory_background.jpg: golden sun rays round a warm glow, fading to a deep violet edge, with a sprinkle
// of sparkles; it replaces the sky once the core has exploded.
// Both are portrait, since a screen image covers a phone held upright, and both are meant to be shown
// untinted (a white screen image colour). The victory's smooth rays are a JPEG, under a third of the PNG's
// size with no difference to see; the sky's plain gradient is smaller as a PNG.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Image.h"

namespace {

using eng::Vec2;
using eng::Vec3;

constexpr int kWidth = 540;
constexpr int kHeight = 960;
constexpr int kRays = 16;

float smooth(float edge0, float edge1, float x) {
    float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Sparkles at fixed places: a small hash of the cell gives each one its spot and size.
float sparkle(Vec2 p) {
    const float cell = 0.09f;
    Vec2 c(std::floor(p.x / cell), std::floor(p.y / cell));
    uint32_t h = static_cast<uint32_t>(c.x * 73856093.0f) ^ static_cast<uint32_t>(c.y * 19349663.0f);
    h = h * 1664525u + 1013904223u;
    if ((h >> 28) > 4)
        return 0.0f;
    Vec2 spot =
        (c + Vec2(static_cast<float>((h >> 8) & 255u), static_cast<float>((h >> 16) & 255u)) / 255.0f) * cell;
    Vec2 d = glm::abs(p - spot);
    float size = 0.006f + 0.006f * static_cast<float>((h >> 4) & 7u) / 7.0f;
    // A four-pointed star: bright along the two axes, quick to fall off.
    float star = std::max(smooth(size, 0.0f, d.x + 4.0f * d.y), smooth(size, 0.0f, d.y + 4.0f * d.x));
    return star;
}

Vec3 sky(Vec2 p) {
    Vec3 top(0.11f, 0.25f, 0.58f);
    Vec3 horizon(0.44f, 0.84f, 0.81f);
    Vec3 c = glm::mix(horizon, top, smooth(0.0f, 1.0f, p.y));
    // A faint haze just above the horizon keeps the planet's outline soft against the sky.
    c += Vec3(0.06f) * smooth(0.35f, 0.0f, std::abs(p.y - 0.2f));
    return glm::clamp(c, Vec3(0.0f), Vec3(1.0f));
}

Vec3 victory(Vec2 p) {
    Vec2 centre(0.5f, 0.56f);
    // Measured in screen widths so the rays stay even on a tall picture.
    Vec2 d = (p - centre) * Vec2(1.0f, static_cast<float>(kHeight) / static_cast<float>(kWidth));
    float r = glm::length(d);
    float angle = std::atan2(d.y, d.x);
    float ray = 0.5f + 0.5f * std::cos(angle * kRays);
    float rayMask = smooth(0.35f, 0.65f, ray);

    Vec3 glow(1.0f, 0.93f, 0.62f);
    Vec3 gold(1.0f, 0.72f, 0.22f);
    Vec3 orange(0.98f, 0.45f, 0.2f);
    Vec3 violet(0.32f, 0.12f, 0.42f);

    Vec3 base = glm::mix(gold, orange, smooth(0.15f, 0.7f, r));
    base = glm::mix(base, violet, smooth(0.6f, 1.3f, r));
    Vec3 lit = glm::mix(base, base * 1.25f + Vec3(0.05f), rayMask * (1.0f - smooth(0.8f, 1.4f, r)));
    lit = glm::mix(glow, lit, smooth(0.0f, 0.3f, r));
    lit += Vec3(sparkle(p)) * 0.8f * smooth(0.2f, 0.5f, r);
    return glm::clamp(lit, Vec3(0.0f), Vec3(1.0f));
}

bool draw(const std::string& path, Vec3 (*shade)(Vec2)) {
    std::vector<uint8_t> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            Vec3 sum(0.0f);
            for (int s = 0; s < 4; ++s) {
                Vec2 p((static_cast<float>(x) + 0.25f + 0.5f * static_cast<float>(s % 2)) / kWidth,
                       1.0f - (static_cast<float>(y) + 0.25f + 0.5f * static_cast<float>(s / 2)) / kHeight);
                sum += shade(p);
            }
            sum /= 4.0f;
            uint8_t* px = &rgba[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4];
            for (int i = 0; i < 3; ++i)
                px[i] = static_cast<uint8_t>(sum[i] * 255.0f + 0.5f);
            px[3] = 255;
        }
    constexpr int kJpegQuality = 90;
    bool jpeg = path.size() > 4 && path.compare(path.size() - 4, 4, ".jpg") == 0;
    if (!(jpeg ? eng::Image::writeJpeg(path, kWidth, kHeight, rgba.data(), kJpegQuality)
               : eng::Image::writePng(path, kWidth, kHeight, rgba.data()))) {
        std::fprintf(stderr, "draw_backgrounds: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("wrote %s\n", path.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string textures = std::string(argc > 1 ? argv[1] : COREBREAKER_CONTENT_DIR) + "/textures/";
    bool ok = draw(textures + "sky_background.png", sky);
    ok = draw(textures + "victory_background.jpg", victory) && ok;
    return ok ? 0 : 1;
}
