// Takes pictures of the pickaxe shop panel in an off-screen window:
//   shop_panel_shot [OUT_PREFIX] [WIDTHxHEIGHT]
// OUT_PREFIX_closed.png: the showcase scene as the game leaves it, the panel hidden and the three
// pickaxe models on display; OUT_PREFIX_open.png: the same with the panel opened, as its fade-in ends.
// No flow of the game opens the panel, so the tool opens it itself.

#include <cstdio>
#include <string>

#include "app/GameComponents.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UIDocument.h"

namespace {

constexpr const char* kScene = "ShopPanelShowcase";
constexpr int kFrames = 30;

bool openPanel(eng::Scene& scene) {
    eng::Node* node = scene.find("ShopPanel");
    auto* document = node ? node->getComponent<eng::UIDocument>() : nullptr;
    eng::Element* panel = document ? document->root().query("Shop") : nullptr;
    if (!panel)
        return false;
    panel->setDisplay(eng::Display::Flex);
    panel->setOpacity(1.0f);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string prefix = argc > 1 ? argv[1] : "shop_panel";
    int width = 1080, height = 1920;
    if (argc > 2 && std::sscanf(argv[2], "%dx%d", &width, &height) != 2) {
        std::fprintf(stderr, "shop_panel_shot: bad size \"%s\"\n", argv[2]);
        return 2;
    }

    eng::WindowConfig windowConfig;
    windowConfig.offscreen = true;
    windowConfig.width = width;
    windowConfig.height = height;
    std::string error;
    auto window = eng::Window::open(windowConfig, &error);
    if (!window) {
        std::fprintf(stderr, "shop_panel_shot: %s\n", error.c_str());
        return 1;
    }
    eng::EngineConfig config;
    config.fixedDelta = 1.0 / 60.0;
    config.headless = false;
    config.screenSize = window->drawableSize();
    config.dataDir = "/tmp/shop_panel_shot_data";
    eng::Engine engine(config, game::gameComponentRegistry());
    engine.loadSceneNow(kScene);
    eng::Renderer renderer(engine.content().root());
    engine.beforeFrame = [&] { window->pumpEvents(engine.input()); };
    engine.render = [&](eng::Scene& scene) {
        renderer.render(scene, window->drawableSize());
        window->swap();
    };

    for (const char* state : {"closed", "open"}) {
        if (std::string(state) == "open" && !openPanel(engine.scene())) {
            std::fprintf(stderr, "shop_panel_shot: the scene has no shop panel\n");
            return 1;
        }
        for (int i = 0; i < kFrames; ++i)
            engine.step();
        std::string out = prefix + "_" + state + ".png";
        if (!renderer.writeScreenshot(out)) {
            std::fprintf(stderr, "shop_panel_shot: cannot write %s\n", out.c_str());
            return 1;
        }
        std::printf("wrote %s\n", out.c_str());
    }
    engine.quit();
    return 0;
}
