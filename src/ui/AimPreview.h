#pragma once
// Shows, while a finger rests on a block, where a stick thrown there would land and what its blast
// would reach, red if the miner stands inside it: the look before the tap. A finger that starts to
// drag walks the miner instead, and the preview goes; a tap hands over to the thrown stick's own reach.
//
// It previews only what a tap would do: in the dynamite mode, over a block (a stand's button takes the
// tap first), while the miner has a stick to throw and is free to throw it (without a miner the saucer
// always is).

#include "engine/scene/Component.h"
#include "engine/scene/Refs.h"
#include "input/TouchData.h"

namespace game {

class BlastReach;

class AimPreview : public eng::ComponentOf<AimPreview> {
  public:
    static constexpr const char* kTypeName = "AimPreview";

    // A touch that strays this many pixels from where it began is a drag, as for the camera's taps.
    static constexpr float kTapSlopPixels = 4.0f;

    // The miner's rig (with the Player), the reach's template and a stick whose blast radius it shows.
    eng::NodeRef player;
    eng::TemplateRef reachTemplate;
    eng::TemplateRef dynamiteTemplate;

    void describe(eng::Fields& f) override;
    void start() override;

    // The preview's reach, hidden while nothing is aimed at.
    BlastReach* reach() const { return preview.get(); }

  private:
    void HandleTouchBegan(TouchData touch);
    void HandleTouchMove(TouchData touch);
    void HandleTouchEnd(TouchData touch);
    bool canThrow() const;
    void hide();

    eng::Ref<BlastReach> preview;
    float radius = 1.0f;
};

}  // namespace game
