#pragma once
// Fixes a drill to every block that orders one (CreateDrill, sent by a tapped block when dynamite mode is
// off). The drill stands at the top level of the scene, not under the block, with its up axis out of the
// planet.

#include <any>

#include "engine/scene/Component.h"
#include "engine/scene/Refs.h"
#include "mining/DrillOrder.h"

namespace game {

class Drill;

class DrillManager : public eng::ComponentOf<DrillManager> {
  public:
    static constexpr const char* kTypeName = "DrillManager";

    // A template whose root carries a Drill.
    eng::TemplateRef drillTemplate;

    void describe(eng::Fields& f) override;
    void start() override;

    // Creates and starts one drill on the order's block.
    Drill& CreateDrill(const DrillOrder& order);

  private:
    void onCreateDrill(const std::any& payload);
};

}  // namespace game
