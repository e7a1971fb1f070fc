#pragma once
// A headless engine whose content folder is tests/fixtures/shop (a few shop panel documents), with a
// hub, so the catalogue and the panel can be put together in code and their hub events heard.

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "TestEngine.h"
#include "app/GameComponents.h"
#include "core/Hub.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UIDocument.h"
#include "shop/ItemHandler.h"
#include "shop/ShopUI.h"

namespace game {

// Writes down the events the shop panel emits, with the equipped id.
class ShopEventRecorder : public eng::ComponentOf<ShopEventRecorder> {
  public:
    static constexpr const char* kTypeName = "ShopEventRecorder";
    std::vector<std::string> heard;

    void start() override {
        Hub::on(HubEvent::EquipPickaxe,
                eng::Callback<const std::any&>::guarded(this, [this](const std::any& p) {
                    heard.push_back("EquipPickaxe " + std::any_cast<std::string>(p));
                }));
        Hub::on(HubEvent::PlayClicked, eng::Callback<const std::any&>::guarded(this, [this](const std::any&) {
                    heard.push_back("PlayClicked");
                }));
    }
};

inline ItemData catalogueItem(std::string id, std::string name, float value) {
    ItemData item;
    item.icon = "textures/items/" + id + ".png";
    item.id = std::move(id);
    item.name = std::move(name);
    item.value = value;
    return item;
}

class ShopFixture {
  public:
    // 1/16 s frames add up exactly, so a 0.3 s fade ends between the 4th and the 5th frame.
    static constexpr double kFrame = 1.0 / 16.0;

    ShopFixture() {
        eng::EngineConfig config;
        config.fixedDelta = kFrame;
        config.contentDir = COREBREAKER_FIXTURES_DIR "/shop";
        config.dataDir = eng::TestEngine::makeTempDir();
        engine_ = std::make_unique<eng::Engine>(config, gameComponentRegistry());
        eng::Log::clear();
        auto hub = std::make_shared<eng::Node>("Hub");
        hub->addComponent<Hub>();
        scene().add(hub);
    }

    eng::Scene& scene() { return engine_->scene(); }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine_->step();
    }

    // Each part goes on its own node, which joins the scene at once; they start in the order added.
    ItemHandler& addCatalogue(std::vector<ItemData> items) {
        auto node = std::make_shared<eng::Node>("Items");
        auto& catalogue = node->addComponent<ItemHandler>();
        catalogue.itemData = std::move(items);
        scene().add(node);
        return catalogue;
    }
    // `source`: a document below the fixture's content folder.
    eng::UIDocument& addPanel(const std::string& source) {
        auto node = std::make_shared<eng::Node>("ShopPanel");
        auto& document = node->addComponent<eng::UIDocument>();
        document.source = source;
        node->addComponent<ShopUI>();
        scene().add(node);
        return document;
    }
    ShopEventRecorder& addRecorder() {
        auto node = std::make_shared<eng::Node>("Recorder");
        auto& recorder = node->addComponent<ShopEventRecorder>();
        scene().add(node);
        return recorder;
    }

  private:
    std::unique_ptr<eng::Engine> engine_;
};

}  // namespace game
