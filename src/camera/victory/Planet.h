#pragma once
// The planet's share of the victory: it seats the level's price tag at the core and, when the core
// explodes, turns the core base towards the camera rig, swings the two nuggets open, grows the tag,
// bursts the confetti and puts the victory picture behind the scene.

#include <any>
#include <string>

#include "engine/render/ParticleSystem.h"
#include "engine/render/ScreenImage.h"
#include "engine/scene/Component.h"
#include "engine/scene/Refs.h"
#include "shop/Price.h"

namespace game {

class Planet : public eng::ComponentOf<Planet> {
  public:
    static constexpr const char* kTypeName = "Planet";

    eng::Ref<Price> price;
    eng::NodeRef coreBase;
    eng::NodeRef nugget1;
    eng::NodeRef nugget2;
    eng::Ref<eng::ParticleSystem> confetti;
    std::string winBackgroundTexture;

    void describe(eng::Fields& f) override;
    void start() override;

    // Puts the level's own tag where the template's placeholder stands and drops the placeholder. May run
    // before this component has started.
    void SetPrice(Price& newPrice);

    static constexpr const char* kCameraPivotPath = "CameraPivot";
    static constexpr const char* kBackgroundImagePath = "Canvas/BackgroundImage";
    static constexpr float kNuggetOpening = 1.2f;  // share of the core explosion's duration
    static constexpr float kNuggetSwing = 1.0f;
    static constexpr float kTagGrowthDelay = 0.6f;
    static constexpr float kTagGrowth = 1.0f;
    static constexpr float kTagScale = 3.0f;

  private:
    void OnCoreExplosion(const std::any& payload);
    void openNuggets();
    void celebrate();

    eng::Ref<eng::ScreenImage> winBackgroundImage;
    eng::NodeRef cameraPivot;
};

}  // namespace game
