#pragma once
// What the player feels of a level's loudest moments, on a device that vibrates: a short pulse at each
// blast and a longer one when the core breaks. It goes with the sound: a muted game does not vibrate
// either.

#include <any>

#include "engine/scene/Component.h"

namespace game {

class HapticCues : public eng::ComponentOf<HapticCues> {
  public:
    static constexpr const char* kTypeName = "HapticCues";

    int blastMilliseconds = 40;
    int coreMilliseconds = 120;

    void describe(eng::Fields& f) override;
    void start() override;

  private:
    void pulse(int milliseconds);
    void OnDynamiteExplosion(const std::any&);
    void OnCoreExplosionBegin(const std::any&);
};

}  // namespace game
