#pragma once
// The game's own main scene on a 540 x 960 phone, headless, on the first level with a chosen number of
// stored coins, stepped 0.5 s in (the miner has landed and the overlay takes touches).

#include <algorithm>
#include <string>
#include <vector>

#include "TestEngine.h"
#include "app/GameComponents.h"
#include "core/DataHandler.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UIScreen.h"
#include "mining/Block.h"
#include "ui/audio/AudioHandler.h"

namespace game {

class MainSceneGame {
  public:
    static constexpr double kDt = 1.0 / 60.0;

    explicit MainSceneGame(int coins = 0) : t(kDt, gameComponentRegistry()) {
        t.engine().setScreenSize({540.0f, 960.0f});
        t.engine().loadSceneNow("Main");
        DataHandler::Instance()->SetData(DataType::Coins, coins);
        t.engine().loadSceneNow("Main");
        t.step(30);
    }

    eng::Scene& scene() { return t.scene(); }
    template <class T>
    T& component(const char* path) {
        return *t.scene().find(path)->getComponent<T>();
    }
    // Times the audio handler was asked for the sound `name` and played it.
    long heard(const std::string& name) {
        const auto& played = component<AudioHandler>("Audio").played();
        return std::count(played.begin(), played.end(), name);
    }
    bool click(const char* button) { return t.scene().service<eng::UIScreen>().click(button); }
    bool shown(const char* button) {
        return t.scene().service<eng::UIScreen>().shownButtonRect(button).has_value();
    }
    std::vector<Block*> blocks() {
        std::vector<Block*> all;
        t.scene().root().getComponentsInChildren(all);
        return all;
    }
    // An uncovered block of the planet that hides coins.
    Block* payingBlock() {
        for (Block* block : blocks())
            if (block->resource && !block->isCore && block->CanDig())
                return block;
        return nullptr;
    }

    eng::TestEngine t;
};

}  // namespace game
