// Scene and template files, read by the content loader with the game's component types, over a content
// folder that holds the game's own templates, markup and pictures. The input is written both as the
// scene "Fuzz" and as the template "fuzz/Input" (which the scene may name, or itself name again); the
// scene is loaded into a fresh engine, the template cloned into another, and each then plays some
// seconds of frames, so faults of the components' start and update are found too. Faults are fine when
// they come as a ContentError, or as the clear error of a component that names its own type
// ("Player: ...", "Hub: ..."), which the frame's edge reports as a ComponentFault; anything else that
// escapes (a bad cast, an index out of range, a parse error of a library) is a finding.

#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "app/GameComponents.h"
#include "engine/scene/ComponentFault.h"
#include "engine/scene/Engine.h"

namespace {

// Four seconds of game time: the planet's resources, the fly-in and most of a victory's timeline.
constexpr double kFrameSeconds = 0.1;
constexpr int kFrames = 40;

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
        play([](eng::Engine& engine) { engine.loadSceneNow("Fuzz"); });
        play([](eng::Engine& engine) {
            engine.scene().instantiate(engine.content().loadTemplate("fuzz/Input"));
        });
    }

  private:
    template <class Loading>
    void play(Loading loading) {
        eng::EngineConfig config;
        config.fixedDelta = kFrameSeconds;
        config.contentDir = content_;
        config.dataDir = data_;
        eng::Engine engine(config, registry_);
        try {
            loading(engine);
            for (int frame = 0; frame < kFrames; ++frame)
                engine.step();
        } catch (const eng::ContentError&) {
        } catch (const eng::ComponentFault& fault) {
            requireClearCause(fault);
        } catch (const std::logic_error& error) {
            requireComponentNamed(error.what());
        } catch (const std::runtime_error& error) {
            requireComponentNamed(error.what());
        }
    }

    void requireClearCause(const eng::ComponentFault& fault) const {
        try {
            std::rethrow_exception(fault.cause());
        } catch (const std::logic_error& error) {
            requireComponentNamed(error.what());
        } catch (const std::runtime_error& error) {
            requireComponentNamed(error.what());
        } catch (...) {
            fuzz::broken(std::string("a fault without a clear message: ") + fault.what());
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
