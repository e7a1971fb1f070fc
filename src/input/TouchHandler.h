#pragma once
// The touch hub: follows one finger (or the primary mouse button) and tells its listeners when that
// touch begins, moves and ends. The listener table is class-level so that listeners need no reference to
// the component; creating a TouchHandler replaces it, which drops the listeners of an earlier scene.
//
// Touches are the world's: one that begins on a shown button of the overlay belongs to that button and
// is never followed (a press on the pause button must not also throw dynamite at the block behind it),
// and while the game is paused no touch is followed at all: a pause ends the followed touch as if the
// finger were lifted where it was last seen, so no listener is left with half a touch.

#include <array>
#include <vector>

#include "engine/platform/Input.h"
#include "engine/scene/Callback.h"
#include "engine/scene/Component.h"
#include "input/TouchData.h"
#include "input/TouchEventType.h"

namespace game {

using TouchCallback = eng::Callback<TouchData>;

class TouchHandler : public eng::ComponentOf<TouchHandler> {
  public:
    static constexpr const char* kTypeName = "TouchHandler";

    // Read the mouse instead of the touch list (the primary button is finger 0).
    bool simulateTouch = true;

    // Appends `callback`; a listener registered twice is called twice.
    static void on(TouchEventType e, TouchCallback callback);
    // Removes the first listener equal to `action` (same owner and operation), if any.
    static void off(TouchEventType e, const TouchCallback& action);

    void describe(eng::Fields& f) override;
    void created() override;
    void update() override;

  private:
    static constexpr int kEventTypes = 3;
    using CallbackTable = std::array<std::vector<TouchCallback>, kEventTypes>;
    static CallbackTable callbacks;

    static void sendEvent(TouchEventType eventType, const TouchData& td);

    void readMouse(const eng::Input& input);
    void readTouches(const eng::Input& input);
    eng::Touch Simulate(const eng::Input& input);
    bool onOverlayButton(const eng::Touch& touch) const;
    void handleBegan(const eng::Touch& touch);
    void handleMoved(const eng::Touch& touch);
    void handleEnd(const eng::Touch& touch);
    void endFollowedTouch();
    TouchData followedTouch(const eng::Touch& touch) const;

    eng::Vec3 lastMousePosition{0.0f};
    int fingerId = -1;
    eng::Vec2 startPoint{0.0f};
    // Where the followed finger was last seen, for ending it when a pause drops it.
    eng::Vec2 lastPoint{0.0f};
};

}  // namespace game
