#pragma once
// The game flow controller: sets each load of the main scene going and ends it. Every move between
// levels is a reload of the same scene; the store carries the level, the coins and the universe values
// across it.

#include <any>

#include "core/DataHandler.h"
#include "core/GameState.h"
#include "engine/scene/Component.h"
#include "engine/scene/Refs.h"

namespace game {

class GameHandler : public eng::ComponentOf<GameHandler> {
  public:
    static constexpr const char* kTypeName = "GameHandler";
    static constexpr const char* kMainScene = "Main";

    // Designer switch; copied into UseDynamite by every controller that is created.
    bool useDynamite = true;
    // No miner and no shop stand: a flying saucer throws the dynamite.
    bool noPlayer = false;

    // The game-wide dynamite mode: a tapped block asks for thrown dynamite when true, a drill otherwise.
    static bool UseDynamite;

    void describe(eng::Fields& f) override;
    void created() override;
    void start() override;
    void quit() override;

    // Loads the main scene afresh; the new scene takes over from the next frame.
    void Reload();

  private:
    void announceLevelStart();
    void OnPlayClicked(const std::any& payload);
    void OnRetryClicked(const std::any& payload);
    void OnMoneyUpdate(const std::any& payload);
    DataHandler& store() const;

    eng::Ref<DataHandler> store_;
};

}  // namespace game
