#pragma once
// The flying saucer of the no-player mode. With no miner on the planet it takes the miner's place as the
// thrower: hidden and deaf until NoPlayer, then it throws one stick at the point of every ThrowDynamite
// order, from just below and ahead of itself. When the core explodes it disappears for good. It never
// moves by itself; designers place it.

#include <any>

#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Refs.h"

namespace game {

class Ufo : public eng::ComponentOf<Ufo> {
  public:
    static constexpr const char* kTypeName = "Ufo";

    // Where a new stick appears, in the saucer's own frame: under the hull, a little ahead.
    static constexpr eng::Vec3 kStickOffset{0.0f, -1.4f, 0.8f};

    // A template whose root carries a Dynamite.
    eng::TemplateRef dynamiteTemplate;
    eng::NodeRef model;

    void describe(eng::Fields& f) override;
    void start() override;

    // The ThrowDynamite listener; the payload is a DynamiteOrder.
    void ThrowDynamite(const std::any& payload);

    bool ended() const { return ended_; }

  private:
    void onNoPlayer(const std::any& payload);
    void onCoreExplosion(const std::any& payload);
    void showModel(bool shown);

    bool ended_ = false;
};

}  // namespace game
