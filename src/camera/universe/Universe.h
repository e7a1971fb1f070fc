#pragma once
// The universe map: the planets of the current stage as a small solar system beside the level's
// planet. It is laid out at every start so that the icon of the planet being played stands where the
// real planet stands, at its size; the camera's dive from the map's pose then lands on the real planet
// without a jump. After a win it shows again, the won planets marked and an arrow on the next one.
//
// The icons are the PlanetU components below `solarSystem`, in hierarchy order: icon i is the i-th
// planet of the stage. The solar system must have no rotation of its own.
//
// Order matters on continue: the level loader's ContinueClick listener has to run before this one, so
// that UniverseLevel already names the next planet when the offset for the next start is stored. The
// scene sets that order by putting the level loader before the map.

#include <any>
#include <vector>

#include "core/DataHandler.h"
#include "engine/math/Math.h"
#include "engine/render/ScreenImage.h"
#include "engine/scene/Component.h"
#include "engine/scene/Refs.h"

namespace game {

class PlanetU;

class Universe : public eng::ComponentOf<Universe> {
  public:
    static constexpr const char* kTypeName = "Universe";

    // The won planets are marked this long after continue.
    static constexpr float kPlanetsMarkDelay = 0.05f;
    static constexpr eng::Vec4 kBlack{0.0f, 0.0f, 0.0f, 1.0f};

    // The map's camera pose; made inactive at start so that it never renders. In the game's map it rides
    // on the solar system, so the view after continue and the view the next level dives from frame the
    // map alike whichever planet is current; whoever reads the pose at start must start after the map.
    eng::NodeRef universeCamera;
    // The root of the map; its children are the planet icons.
    eng::NodeRef solarSystem;
    // Goes to black while the map is shown.
    eng::Ref<eng::ScreenImage> background;

    void describe(eng::Fields& f) override;
    void start() override;

    // Marks the icons below UniverseLevel as won and, with `useArrow`, puts the arrow on icon
    // UniverseLevel. Only active icons count.
    void SetPlanets(bool useArrow);

    void OnContinueClick(const std::any& payload);

    // Every icon below the solar system, inactive ones included, in hierarchy order.
    std::vector<PlanetU*> icons() const;

  private:
    void layOutAroundCurrentPlanet();
    void revealFromBlack();
    void tweenBackgroundTo(const eng::Vec4& color, float duration, float delay);
    PlanetU* iconAt(int index) const;

    eng::Ref<DataHandler> dataHandler_;
};

}  // namespace game
