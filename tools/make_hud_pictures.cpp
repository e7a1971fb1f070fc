// Draws the heads-up display's pictures by code into content/textures/ui/ (run it after changing one):
//   make_hud_pictures [CONTENT_DIR]
// Every picture is drawn at three pixels per reference unit, the scale of a 1080-pixel-wide phone, so
// the HUD stays crisp there. Shapes are signed distance fields sampled 4x4 per pixel for smooth edges;
// a dark outline round every shape keeps it readable over a bright planet.
//   coin.png            the coin beside the money label (36 units)
//   joystick_ring.png   the joystick's outer ring (96 units)
//   joystick_knob.png   the joystick's knob (44 units)
//   hand.png            the tutorial hand, a gloved finger pointing up (76 units)
//   button_*.png        rounded buttons with a darker bottom edge (220 x 64 units): green, orange, blue
//   pause.png           the round pause button, two bars (44 units)
//   sound_on.png        the round mute button while sound plays: a speaker with waves (44 units)
//   sound_off.png       the same while muted: the speaker crossed out (44 units)
//   stick.png           one stick of dynamite, the stick counter's icon (36 units)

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

constexpr float kPixelsPerUnit = 3.0f;
const Vec3 kInk(0.09f, 0.08f, 0.16f);  // the outline colour shared by every picture

using tools::Canvas;

// Signed distances: negative inside.
float circle(Vec2 p, Vec2 centre, float radius) {
    return glm::length(p - centre) - radius;
}
float roundedBox(Vec2 p, Vec2 centre, Vec2 half, float radius) {
    Vec2 q = glm::abs(p - centre) - half + Vec2(radius);
    return glm::length(glm::max(q, Vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}
float capsule(Vec2 p, Vec2 a, Vec2 b, float radius) {
    Vec2 pa = p - a;
    Vec2 ba = b - a;
    float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - radius;
}

// `top` over `bottom`, both straight (not premultiplied) colours.
Vec4 over(Vec4 bottom, Vec4 top) {
    float a = top.a + bottom.a * (1.0f - top.a);
    if (a <= 0.0f)
        return Vec4(0.0f);
    Vec3 c = (Vec3(top) * top.a + Vec3(bottom) * bottom.a * (1.0f - top.a)) / a;
    return Vec4(c, a);
}

// A shape with an outline of `outline` pixels inside its edge and `fill` within.
Vec4 outlined(Vec4 below, float distance, float outline, Vec4 fill) {
    if (distance >= 0.0f)
        return below;
    if (distance > -outline)
        return over(below, Vec4(kInk, 1.0f));
    return over(below, fill);
}

Vec3 hex(unsigned rgb) {
    return Vec3(static_cast<float>((rgb >> 16) & 0xff), static_cast<float>((rgb >> 8) & 0xff),
                static_cast<float>(rgb & 0xff)) /
           255.0f;
}

// A gold coin: dark outline, a darker rim, a lit face with an embossed inner ring and a diagonal shine.
Vec4 coin(Vec2 p, float size) {
    Vec2 c(size / 2.0f);
    float r = size / 2.0f;
    Vec3 rim = hex(0xc98a12);
    Vec3 face = hex(0xffc928);
    Vec3 light = hex(0xfff08a);
    Vec4 out = outlined(Vec4(0.0f), circle(p, c, r * 0.97f), r * 0.09f, Vec4(rim, 1.0f));
    float d = circle(p, c, r * 0.74f);
    if (d < 0.0f) {
        float lit = std::clamp(0.5f + (p.y - p.x) / size, 0.0f, 1.0f);
        out = Vec4(glm::mix(face, light, lit * 0.8f), 1.0f);
        if (std::abs(circle(p, c, r * 0.52f)) < r * 0.05f)
            out = Vec4(rim, 1.0f);
        float shine = std::abs((p.x - c.x) + (p.y - c.y) - r * 0.55f) / 1.4142f;
        if (shine < r * 0.08f)
            out = Vec4(glm::mix(Vec3(out), Vec3(1.0f), 0.65f), 1.0f);
    }
    return out;
}

// The joystick's ring: a light band with dark edges round a faint dark disc, so it reads over any block.
Vec4 ring(Vec2 p, float size) {
    Vec2 c(size / 2.0f);
    float r = size / 2.0f;
    float dist = glm::length(p - c);
    if (dist > r * 0.98f)
        return Vec4(0.0f);
    if (dist > r * 0.93f)
        return Vec4(kInk, 0.55f);
    if (dist > r * 0.80f) {
        float lit = std::clamp(0.6f + 0.4f * (p.y - c.y) / r, 0.0f, 1.0f);
        return Vec4(glm::mix(hex(0xc9d6ee), Vec3(1.0f), lit), 0.9f);
    }
    if (dist > r * 0.76f)
        return Vec4(kInk, 0.45f);
    return Vec4(kInk, 0.22f);
}

// The knob: a white ball lit from the top left.
Vec4 knob(Vec2 p, float size) {
    Vec2 c(size / 2.0f);
    float r = size / 2.0f;
    float d = circle(p, c, r * 0.96f);
    Vec2 toLight = (p - (c + Vec2(-0.35f, 0.35f) * r)) / r;
    float lit = std::clamp(1.0f - glm::length(toLight) * 0.6f, 0.0f, 1.0f);
    Vec4 out = outlined(Vec4(0.0f), d, r * 0.1f, Vec4(glm::mix(hex(0xaab8d0), Vec3(1.0f), lit), 1.0f));
    if (circle(p, c + Vec2(-0.32f, 0.32f) * r, r * 0.16f) < 0.0f)
        out = Vec4(1.0f);
    return out;
}

// A white glove pointing up, drawn back to front so each part keeps its own outline: the palm, the
// knuckles of the curled fingers, the thumb across the palm, the pointing finger, then a blue cuff.
Vec4 hand(Vec2 p, float size) {
    Vec2 q = p / size;  // unit square, y up
    float line = 0.032f;
    Vec3 glove = hex(0xffffff);
    Vec3 shade = hex(0xcfd7e6);
    auto fill = [&](float light) {
        return Vec4(glm::mix(shade, glove, std::clamp(light, 0.0f, 1.0f)), 1.0f);
    };
    Vec4 out(0.0f);
    out = outlined(out, roundedBox(q, Vec2(0.52f, 0.36f), Vec2(0.21f, 0.18f), 0.1f), line, fill(1.3f - q.x));
    const Vec3 knuckles[] = {{0.76f, 0.43f, 0.062f}, {0.66f, 0.47f, 0.07f}, {0.55f, 0.50f, 0.078f}};
    for (const Vec3& k : knuckles)
        out = outlined(out, capsule(q, Vec2(k.x, k.y), Vec2(k.x, k.y - 0.09f), k.z), line, fill(1.4f - q.x));
    out = outlined(out, capsule(q, Vec2(0.36f, 0.28f), Vec2(0.22f, 0.43f), 0.075f), line, fill(0.8f));
    out = outlined(out, capsule(q, Vec2(0.41f, 0.46f), Vec2(0.41f, 0.88f), 0.095f), line, fill(1.4f - q.x));
    out = outlined(out, roundedBox(q, Vec2(0.52f, 0.14f), Vec2(0.21f, 0.075f), 0.04f), line,
                   Vec4(glm::mix(hex(0x2a62d8), hex(0x4f8cff), q.y * 4.0f), 1.0f));
    return out;
}

// A rounded button in `colour`: a dark outline, a darker bottom edge that lifts it off the screen, a body
// that lightens towards the top and a soft shine across its upper half.
Vec4 button(Vec2 p, Vec2 size, Vec3 colour) {
    float radius = size.y * 0.36f;
    float outline = size.y * 0.045f;
    float edge = size.y * 0.12f;
    Vec2 centre = size / 2.0f;
    Vec4 out = outlined(Vec4(0.0f), roundedBox(p, centre, size / 2.0f - Vec2(1.0f), radius), outline,
                        Vec4(colour * 0.62f, 1.0f));
    Vec2 bodyCentre(centre.x, centre.y + edge / 2.0f);
    Vec2 bodyHalf = Vec2(size.x / 2.0f - outline, (size.y - edge) / 2.0f - outline);
    if (roundedBox(p, bodyCentre, bodyHalf, radius - outline) < 0.0f) {
        float up = (p.y - (edge + outline)) / (size.y - edge - 2.0f * outline);
        out = Vec4(glm::mix(colour * 0.92f, glm::mix(colour, Vec3(1.0f), 0.25f), up), 1.0f);
        Vec2 shineCentre(centre.x, size.y - outline - size.y * 0.17f);
        Vec2 shineHalf(bodyHalf.x - size.y * 0.14f, size.y * 0.09f);
        if (roundedBox(p, shineCentre, shineHalf, shineHalf.y) < 0.0f)
            out = over(out, Vec4(1.0f, 1.0f, 1.0f, 0.28f));
    }
    return out;
}

// A round button of dark glass with a light rim, the ground of the small overlay buttons.
Vec4 roundButton(Vec2 p, float size) {
    Vec2 c(size / 2.0f);
    float r = size / 2.0f;
    Vec4 out = outlined(Vec4(0.0f), circle(p, c, r * 0.97f), r * 0.08f, Vec4(hex(0xc9d6ee), 1.0f));
    if (circle(p, c, r * 0.8f) < 0.0f) {
        float lit = std::clamp(0.5f + 0.5f * (p.y - c.y) / r, 0.0f, 1.0f);
        out = Vec4(glm::mix(hex(0x1b1840), hex(0x3a3670), lit), 1.0f);
    }
    return out;
}

Vec4 pause(Vec2 p, float size) {
    Vec4 out = roundButton(p, size);
    Vec2 c(size / 2.0f);
    for (float side : {-1.0f, 1.0f})
        if (roundedBox(p, c + Vec2(side * size * 0.11f, 0.0f), Vec2(size * 0.06f, size * 0.2f),
                       size * 0.03f) < 0.0f)
            out = Vec4(1.0f);
    return out;
}

// A speaker: a small box and a cone opening to the right, left of the button's centre.
float speaker(Vec2 p, float size) {
    Vec2 c(size / 2.0f);
    Vec2 q = (p - c) / size;
    float box = roundedBox(q, Vec2(-0.17f, 0.0f), Vec2(0.06f, 0.08f), 0.015f);
    // The cone: between x = -0.13 and 0.03, its half height growing from 0.08 to 0.22.
    float t = std::clamp((q.x + 0.13f) / 0.16f, 0.0f, 1.0f);
    float half = 0.08f + 0.14f * t;
    float cone = std::max(std::max(-0.13f - q.x, q.x - 0.03f), std::abs(q.y) - half);
    return std::min(box, cone) * size;
}

Vec4 soundOn(Vec2 p, float size) {
    Vec4 out = roundButton(p, size);
    if (speaker(p, size) < 0.0f)
        return Vec4(1.0f);
    Vec2 q = (p - Vec2(size / 2.0f)) / size;
    for (float radius : {0.12f, 0.22f}) {
        float arc = std::abs(glm::length(q - Vec2(0.01f, 0.0f)) - radius);
        if (arc < 0.03f && q.x > 0.05f && std::abs(q.y) < q.x * 1.3f)
            out = Vec4(1.0f);
    }
    return out;
}

Vec4 soundOff(Vec2 p, float size) {
    Vec4 out = roundButton(p, size);
    if (speaker(p, size) < 0.0f)
        out = Vec4(1.0f);
    Vec2 q = (p - Vec2(size / 2.0f)) / size;
    Vec3 red = hex(0xff5a4a);
    for (float slope : {-1.0f, 1.0f})
        if (capsule(q, Vec2(0.08f, -0.1f * slope), Vec2(0.26f, 0.1f * slope), 0.035f) < 0.0f)
            out = Vec4(red, 1.0f);
    return out;
}

// One red stick lying on a slant, with a white band, a dark fuse and its spark.
Vec4 stick(Vec2 p, float size) {
    Vec2 q = p / size;
    float line = 0.05f;
    Vec2 a(0.22f, 0.22f);
    Vec2 b(0.68f, 0.68f);
    float body = capsule(q, a, b, 0.13f);
    Vec4 out = outlined(Vec4(0.0f), body, line, Vec4(hex(0xe0382c), 1.0f));
    if (body < -line) {
        Vec2 along = glm::normalize(b - a);
        float t = glm::dot(q - a, along);
        if (std::abs(t - 0.32f) < 0.045f)
            out = Vec4(hex(0xf4efe4), 1.0f);
        float across = along.x * (q.y - a.y) - along.y * (q.x - a.x);
        if (across > 0.05f)
            out = Vec4(glm::mix(Vec3(out), Vec3(1.0f), 0.25f), 1.0f);
    }
    out = outlined(out, capsule(q, Vec2(0.74f, 0.74f), Vec2(0.82f, 0.86f), 0.03f), 0.0f, Vec4(kInk, 1.0f));
    if (circle(q, Vec2(0.85f, 0.89f), 0.075f) < 0.0f)
        out = Vec4(hex(0xffd84d), 1.0f);
    return out;
}

struct Picture {
    std::string file;
    Vec2 units;  // drawn size in the reference frame
    std::function<Vec4(Vec2, Vec2)> shade;
};

}  // namespace

int main(int argc, char** argv) {
    std::string dir = std::string(argc > 1 ? argv[1] : COREBREAKER_CONTENT_DIR) + "/textures/ui";
    auto square = [](Vec4 (*draw)(Vec2, float)) {
        return [draw](Vec2 p, Vec2 size) { return draw(p, size.x); };
    };
    auto coloured = [](unsigned rgb) {
        return [rgb](Vec2 p, Vec2 size) { return button(p, size, hex(rgb)); };
    };
    const std::vector<Picture> pictures = {
        {"coin.png", Vec2(36.0f), square(coin)},
        {"joystick_ring.png", Vec2(96.0f), square(ring)},
        {"joystick_knob.png", Vec2(44.0f), square(knob)},
        {"hand.png", Vec2(76.0f), square(hand)},
        {"button_green.png", Vec2(220.0f, 64.0f), coloured(0x3fbf3a)},
        {"button_orange.png", Vec2(220.0f, 64.0f), coloured(0xff8a1f)},
        {"button_blue.png", Vec2(220.0f, 64.0f), coloured(0x2f7cff)},
        {"pause.png", Vec2(44.0f), square(pause)},
        {"sound_on.png", Vec2(44.0f), square(soundOn)},
        {"sound_off.png", Vec2(44.0f), square(soundOff)},
        {"stick.png", Vec2(36.0f), square(stick)},
    };
    int failures = 0;
    for (const Picture& picture : pictures) {
        Vec2 pixels = picture.units * kPixelsPerUnit;
        Canvas canvas(static_cast<int>(pixels.x), static_cast<int>(pixels.y));
        canvas.paintPixels([&](Vec2 p) { return picture.shade(p, pixels); });
        std::string path = dir + "/" + picture.file;
        if (!canvas.save(path)) {
            std::fprintf(stderr, "make_hud_pictures: cannot write %s\n", path.c_str());
            ++failures;
            continue;
        }
        std::printf("%s (%dx%d)\n", path.c_str(), canvas.width(), canvas.height());
    }
    return failures == 0 ? 0 : 1;
}
