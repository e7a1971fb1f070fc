#pragma once
// The heads-up display of a level: the coin count, the virtual joystick under the player's finger, the
// tutorial hand that invites the first drag, the victory text and the continue, retry and play buttons.
// It holds no game rules: it shows what hub events tell it and turns button presses into hub events.
//
// It drives the UI document on its own node, whose elements it finds by name: "MoneyLabel" (a label),
// "JoystickEdge" and "JoystickCenter" (the ring and its knob; the knob's offsets count from the ring's
// centre), "TutorialHand", "VictoryText", and the buttons "ContinueButton", "RetryButton" and
// "PlayButton", and "FailurePanel", which says why a level was lost over the retry button. The joystick, the
// hand and the victory text are shown and hidden (keeping their place); the buttons are taken in and out of
// the layout.

#include <any>

#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/tween/SequenceHandle.h"
#include "engine/tween/TweenHandle.h"
#include "input/TouchData.h"

namespace eng {
class Button;
class Element;
class Label;
}  // namespace eng

namespace game {

class Ui : public eng::ComponentOf<Ui> {
  public:
    static constexpr const char* kTypeName = "Ui";

    // The joystick's ring in the reference frame when it stands still.
    static constexpr float kStaticEdgeLeft = 180.0f;
    static constexpr float kStaticEdgeBottom = 140.0f;
    // A tenth of the 360-unit width: the displacement at which the miner reaches full speed.
    static constexpr float kMaxKnobOffset = 36.0f;
    // Pixels a finger may wander from where it went down before a touch counts as a drag.
    static constexpr float kDeadZonePixels = 4.0f;
    static constexpr float kFastBootDelay = 0.1f;
    static constexpr float kFlashSeconds = 0.3f;

    // True: the ring always stands at one place; false: it stands where the finger went down.
    bool staticJoystick = false;

    Ui() = default;
    // Copies what a designer set; the copy finds its own elements when it starts.
    Ui(const Ui& other);

    void describe(eng::Fields& f) override { f.field("staticJoystick", staticJoystick); }
    void start() override;

    // Stops taking touches and puts the joystick and the tutorial hand away for good.
    void End();
    // `startPosition`: where the touch went down, pixels; `delta`: its displacement in screen widths.
    void MoveJoystick(eng::Vec2 startPosition, eng::Vec2 delta);

  private:
    void findElements();
    void registerHubListeners();
    void attachButtons();
    bool fastBoot() const;
    float startDelay() const;
    void enable();
    void startTutorialTween();

    void HandleTouchBegan(TouchData touch);
    void HandleTouchMove(TouchData touch);
    void HandleTouchEnd(TouchData touch);
    void showJoystick(bool shown);

    void OnMoneyUpdate(const std::any& payload);
    void OnBuyNotEnoughMoney(const std::any& payload);
    void OnCoreExplosionBegin(const std::any& payload);
    void OnLevelFailed(const std::any& payload);
    void OnNoPlayer(const std::any& payload);
    void OnStartMoving(const std::any& payload);

    void ContinuePressed();
    void PlayPressed();
    void RetryPressed();

    eng::Button* playButton = nullptr;
    eng::Button* continueButton = nullptr;
    eng::Button* retryButton = nullptr;
    eng::Label* moneyLabel = nullptr;
    eng::Element* joystickEdge = nullptr;
    eng::Element* joystickCenter = nullptr;
    eng::Element* tutorialHand = nullptr;
    eng::Element* victoryText = nullptr;
    eng::Element* failurePanel = nullptr;
    eng::Element* levelControls = nullptr;

    bool noPlayer = false;
    eng::SequenceHandle tutorialTween;
    eng::TweenHandle moneyFlash;
    bool firstMove = true;
};

}  // namespace game
