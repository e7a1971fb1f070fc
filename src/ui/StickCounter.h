#pragma once
// The overlay's count of the sticks of dynamite left in the miner's pack, beside the coins: what a tap
// can still throw, and a nudge towards the shop when it reaches 0. In drill mode and without a miner
// (the saucer throws as often as it is asked) there is no pack to count, and the panel goes away.
//
// A tap that finds the pack empty throws nothing, so the count answers it: it flashes with a buzz, and
// when the coins cover the stand's price a line above the stand says that sticks are to be had there.
//
// It drives "StickPanel" with its label "StickLabel", and "StandHint", in the UI document on its own
// node.

#include <any>
#include <string>

#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Refs.h"
#include "engine/tween/TweenHandle.h"
#include "ui/audio/SoundCues.h"

namespace eng {
class Element;
class Label;
}  // namespace eng

namespace game {

class StickCounter : public eng::ComponentOf<StickCounter> {
  public:
    static constexpr const char* kTypeName = "StickCounter";

    // The miner's rig (the node with the Player).
    eng::NodeRef player;
    // The stand (the node with the Shop) that the empty pack's hint points at.
    eng::NodeRef shop;
    // The node with the AudioHandler, and the name of the sound an empty tap is answered with.
    eng::NodeRef audio;
    std::string emptySound = SoundCues::kNotEnoughMoney;
    eng::Vec4 countColor{1.0f};
    eng::Vec4 emptyColor{1.0f, 0.42f, 0.35f, 1.0f};
    eng::Vec4 flashColor{1.0f, 0.92f, 0.3f, 1.0f};
    float flashSeconds = 0.6f;
    float standHintSeconds = 3.0f;

    void describe(eng::Fields& f) override;
    void start() override;
    void update() override;

    // Taps that found the pack empty in this level.
    int emptyTaps() const { return emptyTaps_; }
    bool standHintShown() const;

  private:
    // -1 when there is no pack.
    int sticksInPack() const;
    void show(int sticks);
    void OnLevelEnded(const std::any&);
    void OnThrowDynamite(const std::any&);
    void flash();
    bool coinsCoverTheStand() const;
    void placeStandHint();

    eng::Element* stickPanel = nullptr;
    eng::Label* stickLabel = nullptr;
    eng::Label* standHint = nullptr;
    eng::TweenHandle flashTween;
    double standHintUntil = -1.0;
    int emptyTaps_ = 0;
    int shown = -2;
    bool levelOver = false;
};

}  // namespace game
