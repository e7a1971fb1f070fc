#pragma once
// The first level says what the game is in a few words, one step at a time: how to walk, that standing
// still digs, and that the core is the goal. Each line goes once the player has done what it says;
// the last one stays until the level ends. Later levels, and the mode without a miner, show nothing.
//
// It drives the label "GoalText" of the UI document on its own node.

#include <any>

#include "engine/scene/Component.h"
#include "engine/scene/Refs.h"

namespace eng {
class Label;
}

namespace game {

class FirstSteps : public eng::ComponentOf<FirstSteps> {
  public:
    static constexpr const char* kTypeName = "FirstSteps";

    static constexpr const char* kWalkText = "Drag anywhere to walk";
    static constexpr const char* kDigText = "Stand still and the miner digs";
    static constexpr const char* kCoreText = "Dig down to the core to win!";

    enum class Step { Walk, Dig, Core, Done };

    // The miner's rig (the node with the Player).
    eng::NodeRef player;

    void describe(eng::Fields& f) override;
    void start() override;
    void update() override;

    Step step() const { return step_; }

  private:
    void show(Step step);
    void OnStartMoving(const std::any&);
    void OnLevelEnded(const std::any&);

    eng::Label* goalText = nullptr;
    Step step_ = Step::Done;
};

}  // namespace game
