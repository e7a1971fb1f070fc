// Draws the browser version's app icons by code into web/icons/ (run it after changing them):
//   draw_web_icons [ICON_DIR]
// icon-192.png, icon-512.png: a little planet of bevelled hexagonal blocks, one of them dug out down to
// the glowing core, with an iron pickaxe leaning across it, on the level's sky in a rounded square.
// icon-maskable-512.png: the same on a sky that fills the whole square and with the drawing shrunk into
// the middle circle that every launcher's mask keeps (80 % of the side).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/math/Math.h"
#include "tools/Canvas.h"

namespace {

using eng::Vec2;
using eng::Vec3;
using eng::Vec4;
using tools::Canvas;

const Vec3 kOutline(0.09f, 0.08f, 0.16f);
const Vec3 kSkyTop(0.11f, 0.25f, 0.58f);
const Vec3 kSkyHorizon(0.44f, 0.84f, 0.81f);
const Vec3 kGrass(0.36f, 0.74f, 0.25f);
const Vec3 kSoil(0.55f, 0.36f, 0.20f);
const Vec3 kMagma(1.0f, 0.55f, 0.12f);

// The planet: a disc that shades as a sphere, lit from the top left like the game's key light.
const Vec2 kPlanetCentre(0.47f, 0.45f);
constexpr float kPlanetRadius = 0.31f;
const Vec3 kLight = glm::normalize(Vec3(-0.55f, 0.65f, 0.55f));
constexpr float kBlocksAround = 3.0f;  // hexagons per radian of longitude

// The pickaxe: the handle from kGrip to kTop, the head an arc through kTop curving back to the grip.
const Vec2 kGrip(0.25f, 0.17f);
const Vec2 kTop(0.78f, 0.74f);
constexpr float kHandleHalfWidth = 0.032f;
constexpr float kArc = 0.42f;
constexpr float kSpan = 0.72f;
constexpr float kHeadHalfWidth = 0.058f;
constexpr float kLine = 0.016f;  // outline width

float smooth(float edge0, float edge1, float x) {
    float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

Vec4 over(Vec4 top, Vec4 below) {
    float a = top.a + below.a * (1.0f - top.a);
    if (a <= 0.0f)
        return Vec4(0.0f);
    Vec3 c = (Vec3(top) * top.a + Vec3(below) * below.a * (1.0f - top.a)) / a;
    return Vec4(c, a);
}

Vec3 sky(Vec2 p) {
    Vec3 c = glm::mix(kSkyHorizon, kSkyTop, smooth(0.0f, 1.0f, p.y));
    // A few fixed sparkles high up, where the planet leaves the sky open.
    const Vec2 stars[] = {{0.16f, 0.86f}, {0.30f, 0.93f}, {0.88f, 0.40f}, {0.12f, 0.62f}};
    for (Vec2 s : stars) {
        Vec2 d = glm::abs(p - s);
        float star = std::max(smooth(0.022f, 0.0f, d.x + 5.0f * d.y), smooth(0.022f, 0.0f, d.y + 5.0f * d.x));
        c = glm::mix(c, Vec3(1.0f), star);
    }
    return c;
}

// The hexagon of a flat-topped grid with unit spacing that holds u: its centre and how far u is inside
// its edge (0.5 at the centre).
struct Hex {
    Vec2 centre;
    float inside;
};

Hex hexAt(Vec2 u) {
    const Vec2 period(1.0f, 1.7320508f);
    const Vec2 half = period * 0.5f;
    auto wrap = [&](Vec2 v) { return v - period * glm::floor(v / period) - half; };
    Vec2 a = wrap(u);
    Vec2 b = wrap(u - half);
    Vec2 g = glm::dot(a, a) < glm::dot(b, b) ? a : b;
    Vec2 ag = glm::abs(g);
    return {u - g, 0.5f - std::max(glm::dot(ag, half), ag.x)};
}

uint32_t hashOf(Vec2 cell) {
    auto x = static_cast<uint32_t>(static_cast<int32_t>(std::lround(cell.x * 2.0f)));
    auto y = static_cast<uint32_t>(static_cast<int32_t>(std::lround(cell.y * 4.0f)));
    uint32_t h = x * 73856093u ^ y * 19349663u;
    return h * 1664525u + 1013904223u;
}

// Where a point of the disc lies on the grid of blocks wrapped round the sphere (longitude, latitude).
Vec2 gridPoint(Vec3 normal) {
    // The planet leans towards the viewer a little, so its top shows.
    float tilt = 0.2f;
    Vec3 n(normal.x, normal.y * std::cos(tilt) + normal.z * std::sin(tilt),
           -normal.y * std::sin(tilt) + normal.z * std::cos(tilt));
    float lon = std::atan2(n.x, n.z);
    float lat = std::asin(std::clamp(n.y, -1.0f, 1.0f));
    return Vec2(lon, lat) * kBlocksAround;
}

Vec4 planet(Vec2 p) {
    Vec2 q = (p - kPlanetCentre) / kPlanetRadius;
    float r = glm::length(q);
    if (r > 1.0f + kLine / kPlanetRadius)
        return Vec4(0.0f);
    if (r > 1.0f)
        return Vec4(kOutline, 1.0f);
    Vec3 n(q.x, q.y, std::sqrt(std::max(0.0f, 1.0f - r * r)));
    Vec2 u = gridPoint(n);
    Hex hex = hexAt(u);
    // The block just above the middle is dug out down to the core.
    Hex dug = hexAt(gridPoint(glm::normalize(Vec3(0.05f, 0.42f, 0.9f))));
    float light = 0.38f + 0.62f * std::max(glm::dot(n, kLight), 0.0f);
    float rim = std::pow(1.0f - n.z, 3.0f) * 0.35f;
    if (glm::length(hex.centre - dug.centre) < 0.01f) {
        float glow = smooth(0.0f, 0.45f, hex.inside);
        Vec3 c = glm::mix(kMagma * 0.45f, Vec3(1.0f, 0.86f, 0.45f), glow);
        return Vec4(hex.inside < 0.05f ? kOutline : c, 1.0f);
    }
    // The surface shell is grass, the blocks below it soil, each block a shade of its own.
    float lat = u.y / kBlocksAround;
    Vec3 base = hex.centre.y / kBlocksAround > 0.25f || lat > 0.55f ? kGrass : kSoil;
    base *= 0.88f + 0.2f * static_cast<float>(hashOf(hex.centre) >> 28) / 15.0f;
    // A bevel: the block's rim lighter towards the light and darker away from it, and a dark seam.
    float bevel = smooth(0.12f, 0.0f, hex.inside);
    Vec2 toEdge = glm::normalize(u - hex.centre + Vec2(1e-5f));
    float facing = glm::dot(toEdge, glm::normalize(Vec2(kLight.x, kLight.y)));
    Vec3 c = base * (1.0f + 0.35f * bevel * facing);
    c = glm::mix(c, kOutline, smooth(0.035f, 0.0f, hex.inside) * 0.85f);
    c = c * light + Vec3(0.55f, 0.8f, 1.0f) * rim;
    // Light from the open block spills onto its neighbours.
    float spill = std::max(0.0f, 1.0f - glm::length(u - dug.centre) / 1.6f);
    c += kMagma * 0.35f * spill * spill;
    return Vec4(glm::clamp(c, Vec3(0.0f), Vec3(1.0f)), 1.0f);
}

float segmentDistance(Vec2 p, Vec2 a, Vec2 b, float* along) {
    Vec2 d = b - a;
    float t = std::clamp(glm::dot(p - a, d) / glm::dot(d, d), 0.0f, 1.0f);
    *along = t;
    return glm::length(p - (a + d * t));
}

Vec4 pickaxe(Vec2 p) {
    Vec2 axis = glm::normalize(kTop - kGrip);
    Vec2 normal(-axis.y, axis.x);
    // The head: a crescent round `centre`, thickest in the middle and tapering to two points.
    Vec2 centre = kTop - axis * kArc;
    Vec2 v = p - centre;
    float radius = glm::length(v);
    float angle = std::atan2(glm::dot(v, normal), glm::dot(v, axis));
    float across = radius - kArc;
    float taper = 1.0f - std::pow(std::min(std::abs(angle) / kSpan, 1.0f), 2.5f);
    float head =
        std::max(std::abs(across) - kHeadHalfWidth * std::max(taper, 0.0f), (std::abs(angle) - kSpan) * kArc);
    float along = 0.0f;
    float handle = segmentDistance(p, kGrip, kTop, &along) - kHandleHalfWidth;
    if (head < 0.0f) {
        float shade = 0.5f + 0.5f * std::clamp(across / kHeadHalfWidth, -1.0f, 1.0f);
        Vec3 c = glm::mix(Vec3(0.34f, 0.37f, 0.45f), Vec3(0.78f, 0.82f, 0.88f), 0.3f + 0.7f * shade);
        if (std::abs(across - kHeadHalfWidth * 0.45f) < 0.008f && angle > -0.45f)
            c = glm::mix(c, Vec3(1.0f), 0.8f);
        return Vec4(head > -kLine ? kOutline : c, 1.0f);
    }
    if (handle < 0.0f) {
        float side = glm::dot(p - kGrip, normal) / kHandleHalfWidth;
        Vec3 c = Vec3(0.80f, 0.53f, 0.27f) * (0.85f + 0.25f * side);
        c *= 1.0f + 0.05f * std::sin(along * 60.0f + side * 2.0f);  // wood grain
        if (along < 0.22f && std::fmod(along * 36.0f, 2.0f) < 1.4f)
            c = Vec3(0.85f, 0.18f, 0.16f) * (0.85f + 0.25f * side);  // the red grip wrap
        return Vec4(handle > -kLine ? kOutline : c, 1.0f);
    }
    float nearest = std::min(head, handle);
    return nearest < 0.006f ? Vec4(kOutline, 1.0f - nearest / 0.006f) : Vec4(0.0f);
}

// A soft shadow of the pickaxe on the planet, as if the key light threw it.
float pickaxeShadow(Vec2 p) {
    return pickaxe(p + Vec2(-0.018f, 0.028f)).a * 0.35f;
}

Vec4 drawing(Vec2 p) {
    Vec4 world = planet(p);
    if (world.a > 0.0f)
        world = Vec4(Vec3(world) * (1.0f - pickaxeShadow(p)), world.a);
    return over(pickaxe(p), world);
}

// Distance outside a square of side 1 whose corners are rounded with `radius` (negative inside).
float roundedSquare(Vec2 p, float radius) {
    Vec2 d = glm::abs(p - Vec2(0.5f)) - Vec2(0.5f - radius);
    return glm::length(glm::max(d, Vec2(0.0f))) + std::min(std::max(d.x, d.y), 0.0f) - radius;
}

bool write(const std::string& dir, const char* name, int size, bool maskable) {
    Canvas canvas(size);
    float pixel = 1.0f / static_cast<float>(size);
    canvas.paint([&](Vec2 p) {
        Vec4 back(sky(p), 1.0f);
        if (!maskable)
            back.a = smooth(pixel, -pixel, roundedSquare(p, 0.2f));
        // The launcher's mask keeps a circle of 80 % of the side: the drawing shrinks into it.
        Vec2 at = maskable ? (p - Vec2(0.5f)) / 0.8f + Vec2(0.5f) : p;
        Vec4 front = drawing(at);
        return back.a > 0.0f ? over(front, back) : Vec4(0.0f);
    });
    std::string path = dir + "/" + name;
    if (!canvas.save(path)) {
        std::fprintf(stderr, "draw_web_icons: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("wrote %s\n", path.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : std::string(COREBREAKER_CONTENT_DIR) + "/../web/icons";
    bool ok = write(dir, "icon-192.png", 192, false);
    ok = write(dir, "icon-512.png", 512, false) && ok;
    ok = write(dir, "icon-maskable-512.png", 512, true) && ok;
    return ok ? 0 : 1;
}
