#pragma once
// The glow on the ground under the hovering shop stand. It shows only while the ground beneath it is
// whole: the stand holds its height over the nearest block under any of its ray points, so over a
// crater the glow would hang in the air. It hides while its centre or any point of its rim has no
// block within `maxGap` below, and shows again once the ground is back. Blocks go seldom, so the
// ground is probed ten times a second rather than every frame. When the core explodes the stand lifts
// off and the glow goes out for good: a probe then would bring every flying block's collider up to date.

#include <any>

#include "engine/scene/Component.h"

namespace game {

class GroundGlow : public eng::ComponentOf<GroundGlow> {
  public:
    static constexpr const char* kTypeName = "GroundGlow";

    float radius = 0.5f;  // of the glow, in its node's own units; the rim is probed there
    float maxGap = 0.5f;  // world units from the glow down to the ground, beyond which it hides
    static constexpr double kProbeInterval = 0.1;  // seconds of game time

    void describe(eng::Fields& f) override;
    void start() override;
    void update() override;

    // Ground within reach below the centre and four points of the rim, along the node's own down.
    bool groundBeneath() const;
    bool isShown() const { return shown_; }

  private:
    void show(bool shown);
    // Hub listener.
    void CoreExplosionBegin(const std::any& payload);

    bool shown_ = true;
    double nextProbeAt_ = 0.0;
};

}  // namespace game
