// Scene and template files, read by the content loader with the game's component types, over a content
// folder that holds the game's own templates, markup and pictures. The input is written both as the
// scene "Fuzz" and as the template "fuzz/Input" (which the scene may name, or itself name again), and
// each is loaded into a fresh engine. Faults are fine when they come as a ContentError, or as the clear
// error of a component that names its own type ("Player: ..."); anything else that escapes is a finding.

#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "app/GameComponents.h"
#include "engine/scene/Engine.h"

namespace {

class ContentHarness {
  public:
    ContentHarness()
        : content_(fuzz::contentFolderOverGameContent("content")),
          data_(fuzz::scratchFolder("content-data")),
          registry_(game::gameComponentRegistry()) {}

    void run(std::string_view text) {
        fuzz::quietLog();
        fuzz::emptyFolder(data_);  // a store in the input leaves save files; the next run starts without
        fuzz::writeFile(content_ + "/scenes/Fuzz.json", text);
        fuzz::writeFile(content_ + "/templates/fuzz/Input.json", text);
        load([](eng::Engine& engine) { engine.loadSceneNow("Fuzz"); });
        load([](eng::Engine& engine) { engine.content().loadTemplate("fuzz/Input"); });
    }

  private:
    template <class Loading>
    void load(Loading loading) {
        eng::EngineConfig config;
        config.fixedDelta = 1.0 / 60.0;
        config.contentDir = content_;
        config.dataDir = data_;
        eng::Engine engine(config, registry_);
        try {
            loading(engine);
        } catch (const eng::ContentError&) {
        } catch (const std::logic_error& error) {
            requireComponentNamed(error.what());
        } catch (const std::runtime_error& error) {
            requireComponentNamed(error.what());
        }
    }

    void requireComponentNamed(const std::string& message) const {
        auto colon = message.find(": ");
        if (colon == std::string::npos || !registry_.has(message.substr(0, colon)))
            fuzz::broken("an error escaped the content loader: " + message);
    }

    std::string content_;
    std::string data_;
    eng::ComponentRegistry registry_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ContentHarness harness;
    harness.run(fuzz::textOf(data, size));
    return 0;
}
