// Draws the shop panel's pickaxe icons by code into content/textures/items/ (run it after changing one):
//   draw_item_icons [CONTENT_DIR]
// wood_pickaxe.png, iron_pickaxe.png, crystal_pickaxe.png: a pickaxe lying diagonally, handle at the
// bottom left, the curved head at the top right, with a dark outline so it reads on any card colour.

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

constexpr int kSize = 128;

using tools::Canvas;

struct Look {
    const char* file;
    Vec3 handle;
    Vec3 handleBand;  // the grip wrapping near the handle's end
    Vec3 head;
    Vec3 headLight;
    Vec3 headShade;
    bool facets;  // crystal: cut faces and a glow around the head
};

const Vec3 kOutline(0.09f, 0.08f, 0.16f);
constexpr float kOutlineWidth = 0.028f;

// The pickaxe's frame: the handle runs from kGrip to kTop; the head is an arc of radius kArc through
// kTop, curving back towards the grip, spanning ±kSpan radians on each side.
const Vec2 kGrip(0.17f, 0.15f);
const Vec2 kTop(0.70f, 0.68f);
constexpr float kHandleHalfWidth = 0.048f;
constexpr float kArc = 0.62f;
constexpr float kSpan = 0.78f;
constexpr float kHeadHalfWidth = 0.09f;

float segmentDistance(Vec2 p, Vec2 a, Vec2 b, float* along = nullptr) {
    Vec2 d = b - a;
    float t = std::clamp(glm::dot(p - a, d) / glm::dot(d, d), 0.0f, 1.0f);
    if (along)
        *along = t;
    return glm::length(p - (a + d * t));
}

// Distance outside the head's crescent (negative inside); `angle` and `across` place p on it: the
// angle from the handle's axis and the signed offset from the arc's middle line (outward positive).
float headDistance(Vec2 p, float* angle, float* across) {
    Vec2 axis = glm::normalize(kTop - kGrip);
    Vec2 centre = kTop - axis * kArc;
    Vec2 v = p - centre;
    float r = glm::length(v);
    Vec2 normal(-axis.y, axis.x);
    float a = std::atan2(glm::dot(v, normal), glm::dot(v, axis));
    *angle = a;
    *across = r - kArc;
    float taper = 1.0f - std::pow(std::min(std::abs(a) / kSpan, 1.0f), 2.5f);
    float half = kHeadHalfWidth * std::max(taper, 0.0f);
    float radial = std::abs(r - kArc) - half;
    float beyond = (std::abs(a) - kSpan) * kArc;  // past the points
    return std::max(radial, beyond);
}

Vec4 pickaxe(const Look& look, Vec2 p) {
    float headAngle = 0.0f;
    float across = 0.0f;
    float head = headDistance(p, &headAngle, &across);
    float along = 0.0f;
    float handle = segmentDistance(p, kGrip, kTop, &along) - kHandleHalfWidth;

    if (head < 0.0f) {
        // Lit from the top left: the outer edge of the arc catches the light on the upper side.
        float shade = 0.5f + 0.5f * std::clamp(across / kHeadHalfWidth, -1.0f, 1.0f);
        Vec3 c = glm::mix(look.headShade, look.head, 0.35f + 0.65f * shade);
        if (look.facets) {
            int facet = static_cast<int>(std::floor((headAngle / kSpan + 1.0f) * 3.0f));
            bool outer = across > 0.0f;
            float lift = ((facet + (outer ? 1 : 0)) % 2 == 0) ? 0.25f : -0.1f;
            c = glm::clamp(c + Vec3(lift), Vec3(0.0f), Vec3(1.0f));
        }
        if (std::abs(across - kHeadHalfWidth * 0.45f) < 0.012f && headAngle > -0.5f)
            c = glm::mix(c, look.headLight, 0.8f);
        if (head > -kOutlineWidth)
            c = kOutline;
        return Vec4(c, 1.0f);
    }
    if (handle < 0.0f) {
        Vec2 axis = glm::normalize(kTop - kGrip);
        Vec2 normal(-axis.y, axis.x);
        float side = glm::dot(p - kGrip, normal) / kHandleHalfWidth;  // -1 .. 1 across the handle
        Vec3 c = look.handle * (0.85f + 0.25f * side);
        if (!look.facets)
            c *= 1.0f + 0.05f * std::sin(along * 70.0f + side * 2.0f);  // wood grain
        if (along < 0.28f && std::fmod(along * 40.0f, 2.0f) < 1.4f)
            c = look.handleBand * (0.85f + 0.25f * side);
        if (handle > -kOutlineWidth * 0.9f)
            c = kOutline;
        return Vec4(c, 1.0f);
    }
    float nearest = std::min(head, handle);
    if (look.facets && head < 0.09f) {
        // A soft glow around the crystal, so it looks like it gives off light.
        float glow = 1.0f - head / 0.09f;
        return Vec4(look.headLight, 0.45f * glow * glow);
    }
    if (nearest < 0.01f)
        return Vec4(kOutline, 1.0f - nearest / 0.01f);
    return Vec4(0.0f);
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = std::string(argc > 1 ? argv[1] : COREBREAKER_CONTENT_DIR) + "/textures/items";
    const Look looks[] = {
        {"wood_pickaxe.png",
         {0.78f, 0.52f, 0.27f},
         {0.55f, 0.33f, 0.16f},
         {0.62f, 0.40f, 0.20f},
         {0.92f, 0.72f, 0.45f},
         {0.36f, 0.21f, 0.10f},
         false},
        {"iron_pickaxe.png",
         {0.72f, 0.47f, 0.25f},
         {0.25f, 0.25f, 0.32f},
         {0.70f, 0.74f, 0.80f},
         {1.0f, 1.0f, 1.0f},
         {0.34f, 0.37f, 0.45f},
         false},
        {"crystal_pickaxe.png",
         {0.30f, 0.22f, 0.40f},
         {1.0f, 0.80f, 0.25f},
         {0.62f, 0.45f, 1.0f},
         {0.80f, 1.0f, 1.0f},
         {0.30f, 0.16f, 0.62f},
         true},
    };
    for (const Look& look : looks) {
        Canvas canvas(kSize);
        canvas.paint([&look](Vec2 p) { return pickaxe(look, p); });
        std::string path = dir + "/" + look.file;
        if (!canvas.save(path)) {
            std::fprintf(stderr, "draw_item_icons: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("wrote %s\n", path.c_str());
    }
    return 0;
}
