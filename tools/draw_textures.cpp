// Draws the game's small pictures by code into content/textures/ (run it after changing a picture):
//   draw_textures [CONTENT_DIR]
// coin.png: a gold coin with a rim and a shine, for the money label and coin sparkles.
// crate.png: a wooden crate face, the showroom's textured box.
// cracks.png: dark cracks on white, multiplied over a broken block's colour.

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

using tools::Canvas;

Vec4 coin(Vec2 p) {
    Vec2 d = p - Vec2(0.5f);
    float r = glm::length(d);
    if (r > 0.48f)
        return Vec4(0.0f);
    Vec3 rim(0.8f, 0.5f, 0.08f);
    Vec3 face(1.0f, 0.78f, 0.18f);
    Vec3 light(1.0f, 0.93f, 0.55f);
    if (r > 0.40f)
        return Vec4(glm::mix(rim, face, d.y > 0 ? 0.4f : 0.0f), 1.0f);
    // A raised star in the middle, lit from the top left.
    float angle = std::atan2(d.y, d.x);
    float star = 0.22f + 0.08f * std::cos(5.0f * (angle - eng::kPi / 2));
    Vec3 c = face;
    if (r < star)
        c = glm::mix(face, light, 0.55f + 0.45f * std::clamp(-d.x + d.y, -1.0f, 1.0f));
    else if (r < star + 0.02f)
        c = rim;
    // A shine across the upper left.
    float shine = std::abs((d.x + d.y) * 0.7071f + 0.12f);
    if (shine < 0.035f && d.y > -0.1f)
        c = glm::mix(c, Vec3(1.0f), 0.6f);
    return Vec4(c, 1.0f);
}

Vec4 crate(Vec2 p) {
    auto grain = [](float v) { return 0.04f * std::sin(v * 90.0f) + 0.03f * std::sin(v * 37.0f + 1.3f); };
    Vec3 plank(0.78f, 0.53f, 0.28f);
    Vec3 dark(0.45f, 0.27f, 0.12f);
    float border = 0.11f;
    bool frame = p.x < border || p.x > 1 - border || p.y < border || p.y > 1 - border;
    float diagonal = std::abs(p.x - p.y);
    Vec3 c;
    if (frame)
        c = plank * (1.05f + grain(p.x + p.y * 0.3f));
    else if (diagonal < 0.07f)
        c = plank * (1.1f + grain(p.x * 0.7f + p.y));
    else {
        int board = static_cast<int>(p.y * 4.0f);
        c = plank *
            (0.92f + 0.05f * static_cast<float>(board % 2) + grain(p.x + static_cast<float>(board) * 0.37f));
        float seam = std::abs(std::fmod(p.y * 4.0f, 1.0f));
        if (seam < 0.04f)
            c = dark;
    }
    float edge = std::min({p.x, 1 - p.x, p.y, 1 - p.y});
    if (edge < 0.015f || (std::abs(edge - border) < 0.01f))
        c = dark;
    return Vec4(c, 1.0f);
}

// Cracks for broken blocks: white (the material's own colour, once multiplied) with dark, branching
// cracks from a few points of impact.
Vec4 cracks(Vec2 p) {
    struct Crack {
        Vec2 from;
        Vec2 to;
        float width;
    };
    static const std::vector<Crack> lines = [] {
        std::vector<Crack> out;
        uint32_t seed = 7u;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
        };
        for (Vec2 centre : {Vec2(0.42f, 0.55f), Vec2(0.75f, 0.25f)}) {
            for (int arm = 0; arm < 5; ++arm) {
                float angle = 2.0f * eng::kPi * (static_cast<float>(arm) + 0.6f * next()) / 5.0f;
                Vec2 at = centre;
                float width = 0.018f;
                for (int step = 0; step < 6; ++step) {
                    angle += (next() - 0.5f) * 1.1f;
                    Vec2 to = at + Vec2(std::cos(angle), std::sin(angle)) * (0.05f + 0.05f * next());
                    out.push_back({at, to, width});
                    if (next() < 0.35f)
                        out.push_back({to, to + Vec2(std::cos(angle + 1.2f), std::sin(angle + 1.2f)) * 0.06f,
                                       width * 0.6f});
                    at = to;
                    width *= 0.8f;
                }
            }
        }
        return out;
    }();
    float darkest = 1.0f;
    for (const Crack& c : lines) {
        Vec2 d = c.to - c.from;
        float t = std::clamp(glm::dot(p - c.from, d) / glm::dot(d, d), 0.0f, 1.0f);
        float distance = glm::length(p - (c.from + d * t));
        if (distance < c.width)
            darkest = std::min(darkest, 0.25f + 0.5f * distance / c.width);
    }
    return Vec4(Vec3(darkest), 1.0f);
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = std::string(argc > 1 ? argv[1] : COREBREAKER_CONTENT_DIR) + "/textures";
    struct Picture {
        const char* name;
        int size;
        Vec4 (*shade)(Vec2);
    } pictures[] = {{"coin.png", 128, coin}, {"crate.png", 256, crate}, {"cracks.png", 256, cracks}};
    for (const Picture& picture : pictures) {
        Canvas canvas(picture.size);
        canvas.paint(picture.shade);
        std::string path = dir + "/" + picture.name;
        if (!canvas.save(path)) {
            std::fprintf(stderr, "draw_textures: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("wrote %s\n", path.c_str());
    }
    return 0;
}
