// Takes a picture of a scene (the renderer's showroom by default) in an off-screen window:
//   showroom_shot [OUT.png] [WIDTHxHEIGHT] [SCENE] [FRAMES]
// It also puts a sample of the screen overlay on top (a button with a coin and outlined text), and
// prints the frame's figures.

#include <cstdio>
#include <string>

#include "engine/platform/Window.h"
#include "engine/render/Overlay.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"

namespace {

// Lays the sample out in units of 1/360 of the screen width, so it keeps its proportions across
// the screen at any size. It runs again for each rendered frame and rebuilds the whole list from
// the current drawable size.
void addSampleOverlay(eng::Scene& scene, eng::Vec2 screen) {
    auto& overlay = scene.service<eng::Overlay>();
    // Without this, each frame would add its six items on top of those of the frame before.
    overlay.clear();
    // At a width of 1080 a unit is 3 pixels, so the button spans x from 300 to 780 and y from 102
    // to 240.
    float unit = screen.x / 360.0f;
    eng::Vec2 min(screen.x * 0.5f - 80 * unit, 34 * unit);
    eng::Vec2 max(screen.x * 0.5f + 80 * unit, 80 * unit);
    eng::OverlayItem edge;
    edge.min = min;
    edge.max = max;
    edge.color = {0.11f, 0.5f, 0.16f, 1.0f};
    edge.cornerRadius = 14 * unit;
    overlay.add(edge);
    // A copy of the edge, cut 5 units short at its min.y side, so that a strip of the darker green
    // stays uncovered there. It has to come after the edge to lie over it.
    eng::OverlayItem face = edge;
    face.min.y += 5 * unit;
    face.color = {0.3f, 0.8f, 0.25f, 1.0f};
    overlay.add(face);
    eng::OverlayItem label;
    label.kind = eng::OverlayItem::Kind::Text;
    label.min = face.min;
    label.max = face.max;
    label.text = "PLAY";
    label.fontSize = 28 * unit;
    label.bold = true;
    label.outlineColor = {0.05f, 0.2f, 0.05f, 1.0f};
    label.outlineWidth = 2.5f * unit;
    overlay.add(label);
    eng::OverlayItem coin;
    coin.min = {16 * unit, screen.y - 52 * unit};
    coin.max = {52 * unit, screen.y - 16 * unit};
    coin.image = "textures/coin.png";
    overlay.add(coin);
    // Copying the label carries over the text kind, the bold face and the outline width; the box
    // takes its height from the coin, which keeps the two in line.
    eng::OverlayItem money = label;
    money.min = {58 * unit, coin.min.y};
    money.max = {200 * unit, coin.max.y};
    money.text = "1,250";
    money.align = eng::TextAlign::Left;
    money.fontSize = 24 * unit;
    money.color = {1, 1, 1, 1};
    money.outlineColor = {0.1f, 0.1f, 0.15f, 1.0f};
    overlay.add(money);
    eng::OverlayItem small = money;
    small.min = {0, 8 * unit};
    small.max = {screen.x, 30 * unit};
    small.align = eng::TextAlign::Center;
    small.text = "every mesh kind · 1000 instanced prisms · text · particles";
    small.fontSize = 11 * unit;
    small.bold = false;
    small.outlineWidth = 1.5f * unit;
    overlay.add(small);
}

}  // namespace

int main(int argc, char** argv) {
    std::string out = argc > 1 ? argv[1] : "showroom.png";
    int width = 1080, height = 1920;
    // Both numbers must parse: "720x1280" gives 2, while "720" gives 1 and is refused. With no
    // size argument the defaults stand.
    if (argc > 2 && std::sscanf(argv[2], "%dx%d", &width, &height) != 2) {
        std::fprintf(stderr, "showroom_shot: bad size \"%s\"\n", argv[2]);
        return 2;
    }
    std::string sceneName = argc > 3 ? argv[3] : "Showroom";
    // At the fixed step of 1/60 s, the default 60 frames play one second of the scene before the
    // picture.
    int frames = argc > 4 ? std::atoi(argv[4]) : 60;

    eng::WindowConfig windowConfig;
    windowConfig.offscreen = true;
    windowConfig.width = width;
    windowConfig.height = height;
    std::string error;
    auto window = eng::Window::open(windowConfig, &error);
    if (!window) {
        std::fprintf(stderr, "showroom_shot: %s\n", error.c_str());
        return 1;
    }
    eng::EngineConfig config;
    config.fixedDelta = 1.0 / 60.0;
    config.headless = false;
    config.screenSize = window->drawableSize();
    config.dataDir = "/tmp/showroom_shot_data";
    eng::ComponentRegistry registry;
    eng::registerEngineComponents(registry);
    eng::Engine engine(config, registry);
    engine.loadSceneNow(sceneName);
    eng::Renderer renderer(engine.content().root());
    engine.beforeFrame = [&] { window->pumpEvents(engine.input()); };
    // The overlay is filled before the renderer draws the scene. The callbacks hold references to
    // locals of main, so they are good only while main runs.
    engine.render = [&](eng::Scene& scene) {
        addSampleOverlay(scene, window->drawableSize());
        renderer.render(scene, window->drawableSize());
        window->swap();
    };
    for (int i = 0; i < frames; ++i)
        engine.step();
    // Read after the loop, so the figures are those of the last frame, the one in the picture.
    const eng::FrameStats& stats = renderer.stats();
    std::printf("draw calls %d, triangles %d, instances %d\n", stats.drawCalls, stats.triangles,
                stats.instances);
    if (!renderer.writeScreenshot(out)) {
        std::fprintf(stderr, "showroom_shot: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("wrote %s\n", out.c_str());
    engine.quit();
    return 0;
}
