// UI documents: the markup read straight from the text, and the same markup as a document on a node of
// a scene, laid out, pressed and painted for a frame on a phone-sized screen. Faults must come as a
// ContentError.

#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "engine/scene/Engine.h"
#include "engine/ui/UIDocument.h"
#include "engine/ui/UIMarkup.h"

namespace {

class UiHarness {
  public:
    UiHarness() : content_(fuzz::contentFolderOverGameContent("ui")), data_(fuzz::scratchFolder("ui-data")) {
        eng::EngineConfig config;
        config.fixedDelta = 1.0 / 60.0;
        config.contentDir = content_;
        config.dataDir = data_;
        engine_ = std::make_unique<eng::Engine>(config, eng::ComponentRegistry{});
    }

    void run(std::string_view text) {
        fuzz::quietLog();
        try {
            eng::UIMarkup::parse(text, "fuzz.xml");
        } catch (const eng::ContentError&) {
            return;  // the document below would fail alike
        }
        // Its own folder: the others link to the game's content, which a run must never write to.
        fuzz::writeFile(content_ + "/fuzz/Document.xml", text);
        engine_->resetScene();
        auto node = std::make_shared<eng::Node>("Document");
        node->addComponent<eng::UIDocument>().source = "fuzz/Document.xml";
        engine_->scene().add(node);
        // A press in the middle of the screen and its release, so buttons under it are hit-tested.
        eng::Input& input = engine_->input();
        input.mousePosition = eng::Vec3(engine_->screenSize() * 0.5f, 0.0f);
        input.beginFrame();
        input.pressMouse(0);
        engine_->step();
        input.beginFrame();
        input.releaseMouse(0);
        engine_->step();
    }

  private:
    std::string content_;
    std::string data_;
    std::unique_ptr<eng::Engine> engine_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static UiHarness harness;
    harness.run(fuzz::textOf(data, size));
    return 0;
}
