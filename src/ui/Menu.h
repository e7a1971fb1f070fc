#pragma once
// A place in the scene for a start menu's button. Every level starts through the HUD, so the menu has
// no behaviour; it only keeps the name of its button element for designers.

#include <string>

#include "engine/scene/Component.h"

namespace game {

class Menu : public eng::ComponentOf<Menu> {
  public:
    static constexpr const char* kTypeName = "Menu";

    // Name of the button element in the UI document on the same node.
    std::string startButton;

    void describe(eng::Fields& f) override { f.field("startButton", startButton); }
};

}  // namespace game
