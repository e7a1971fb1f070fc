// Draws the shop stand's button picture by code into content/textures/shop/ (run it after changing it):
//   draw_shop_pictures [CONTENT_DIR]
// dynamite.png: a bundle of three red sticks tied with a band, a curled fuse with a spark on top, on a
// cream disc with a dark outline so it reads on the button's colour. The background is transparent and
// the renderer cuts it out, so the disc's round edge is the picture's edge.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Image.h"
#include "tools/Canvas.h"

namespace {

using eng::Vec2;
using eng::Vec3;
using eng::Vec4;

constexpr int kSize = 256;

using tools::Canvas;

const Vec3 kOutline(0.16f, 0.07f, 0.05f);
const Vec3 kDisc(1.0f, 0.95f, 0.82f);
const Vec3 kStick(0.86f, 0.16f, 0.12f);
const Vec3 kStickShade(0.55f, 0.07f, 0.06f);
const Vec3 kStickLight(1.0f, 0.55f, 0.45f);
const Vec3 kBand(0.42f, 0.26f, 0.14f);
const Vec3 kFuse(0.22f, 0.17f, 0.13f);
const Vec3 kSparkCore(1.0f, 0.98f, 0.7f);
const Vec3 kSparkRim(1.0f, 0.62f, 0.08f);
constexpr float kOutlineWidth = 0.016f;

// Signed distance to a box of half size `half` with corners rounded by `r`, centred at `c`.
float roundedBox(Vec2 p, Vec2 c, Vec2 half, float r) {
    Vec2 q = glm::abs(p - c) - half + Vec2(r);
    return glm::length(glm::max(q, Vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

float segmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 d = b - a;
    float t = std::clamp(glm::dot(p - a, d) / glm::dot(d, d), 0.0f, 1.0f);
    return glm::length(p - (a + d * t));
}

// The fuse: a gentle S from the middle stick's top to the spark, as a polyline.
const std::vector<Vec2>& fusePoints() {
    static const std::vector<Vec2> points = [] {
        std::vector<Vec2> out;
        for (int i = 0; i <= 16; ++i) {
            float t = static_cast<float>(i) / 16.0f;
            out.emplace_back(0.5f + 0.07f * std::sin(t * 5.0f) + 0.06f * t, 0.74f + 0.12f * t);
        }
        return out;
    }();
    return points;
}

float fuseDistance(Vec2 p) {
    const auto& pts = fusePoints();
    float best = 1e9f;
    for (size_t i = 1; i < pts.size(); ++i)
        best = std::min(best, segmentDistance(p, pts[i - 1], pts[i]));
    return best - 0.012f;
}

// A spark star: eight rays around a round core, at the fuse's end.
float sparkDistance(Vec2 p) {
    Vec2 c = fusePoints().back() + Vec2(0.0f, 0.02f);
    Vec2 v = p - c;
    float a = std::atan2(v.y, v.x);
    float radius = 0.045f + 0.04f * std::pow(std::abs(std::cos(a * 4.0f)), 6.0f);
    return glm::length(v) - radius;
}

// A stick: red with a lit left edge and a shaded right edge, a paler end cap on top.
Vec4 stick(Vec2 p, float x, float tilt, bool* inside) {
    // Lean the stick by shearing p about the bundle's foot.
    Vec2 q(p.x - (p.y - 0.2f) * tilt, p.y);
    Vec2 centre(x, 0.48f);
    Vec2 half(0.085f, 0.27f);
    float d = roundedBox(q, centre, half, 0.05f);
    *inside = d < 0.0f;
    if (!*inside)
        return Vec4(0.0f);
    if (d > -kOutlineWidth)
        return Vec4(kOutline, 1.0f);
    float side = (q.x - x) / half.x;  // -1 left .. 1 right
    Vec3 c = glm::mix(kStick, kStickShade, std::clamp(side * 0.8f + 0.2f, 0.0f, 1.0f));
    if (side < -0.45f && side > -0.75f)
        c = glm::mix(c, kStickLight, 0.7f);
    if (q.y > centre.y + half.y - 0.05f)
        c = glm::mix(c, Vec3(0.95f, 0.85f, 0.7f), 0.6f);
    return Vec4(c, 1.0f);
}

Vec4 dynamite(Vec2 p) {
    Vec2 centre(0.5f, 0.5f);
    float disc = glm::length(p - centre) - 0.47f;
    if (disc > 0.0f)
        return Vec4(0.0f);

    // Sticks drawn back to front: the two outer ones lean out, the middle one stands in front.
    Vec4 color(kDisc * (0.92f + 0.08f * (p.y - 0.2f)), 1.0f);
    bool inside = false;
    bool anyStick = false;
    for (auto [x, tilt] : {std::pair{0.33f, -0.18f}, std::pair{0.67f, 0.18f}, std::pair{0.5f, 0.0f}}) {
        Vec4 c = stick(p, x, tilt, &inside);
        if (inside) {
            color = c;
            anyStick = true;
        }
    }
    // The band across the bundle.
    float band = roundedBox(p, {0.5f, 0.4f}, {0.24f, 0.045f}, 0.02f);
    if (band < 0.0f && anyStick) {
        color = Vec4(band > -kOutlineWidth ? kOutline : kBand * (0.9f + 0.6f * (p.y - 0.36f) / 0.09f), 1.0f);
    }
    float fuse = fuseDistance(p);
    if (fuse < 0.0f && p.y > 0.74f)
        color = Vec4(kFuse, 1.0f);
    float spark = sparkDistance(p);
    if (spark < 0.0f) {
        float core = glm::length(p - (fusePoints().back() + Vec2(0.0f, 0.02f))) / 0.06f;
        color = Vec4(glm::mix(kSparkCore, kSparkRim, std::clamp(core, 0.0f, 1.0f)), 1.0f);
        if (spark > -kOutlineWidth * 0.8f)
            color = Vec4(glm::mix(kSparkRim, kOutline, 0.5f), 1.0f);
    }
    if (disc > -kOutlineWidth * 1.4f)
        return Vec4(kOutline, 1.0f);
    return color;
}

}  // namespace

int main(int argc, char** argv) {
    std::string content = argc > 1 ? argv[1] : COREBREAKER_CONTENT_DIR;
    std::string path = content + "/textures/shop/dynamite.png";
    Canvas canvas(kSize);
    canvas.paint(dynamite);
    if (!canvas.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }
    std::printf("wrote %s\n", path.c_str());
    return 0;
}
