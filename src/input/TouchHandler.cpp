#include "input/TouchHandler.h"

#include <algorithm>

#include "engine/scene/Engine.h"
#include "engine/ui/UIScreen.h"

namespace game {

namespace {
constexpr int kPrimaryButton = 0;
constexpr int kMouseFinger = 0;
}  // namespace

TouchHandler::CallbackTable TouchHandler::callbacks;

void TouchHandler::on(TouchEventType e, TouchCallback callback) {
    callbacks[static_cast<size_t>(e)].push_back(std::move(callback));
}

void TouchHandler::off(TouchEventType e, const TouchCallback& action) {
    auto& list = callbacks[static_cast<size_t>(e)];
    auto found = std::find(list.begin(), list.end(), action);
    if (found != list.end())
        list.erase(found);
}

void TouchHandler::describe(eng::Fields& f) {
    f.field("simulateTouch", simulateTouch);
}

void TouchHandler::created() {
    callbacks = CallbackTable{};
}

void TouchHandler::update() {
    const eng::Input& input = engine().input();
    if (engine().clock().paused()) {
        endFollowedTouch();
        return;
    }
    if (simulateTouch)
        readMouse(input);
    else
        readTouches(input);
}

void TouchHandler::readMouse(const eng::Input& input) {
    if (input.mouseButtonDown(kPrimaryButton)) {
        handleBegan(Simulate(input));
        // A click shorter than a frame brings both edges at once; the touch must still end, or the next
        // press would keep this one's start point.
        if (input.mouseButtonUp(kPrimaryButton) && !input.mouseButton(kPrimaryButton))
            handleEnd(Simulate(input));
    } else if (input.mouseButton(kPrimaryButton)) {
        handleMoved(Simulate(input));
    } else if (input.mouseButtonUp(kPrimaryButton)) {
        handleEnd(Simulate(input));
    }
}

void TouchHandler::readTouches(const eng::Input& input) {
    for (const eng::Touch& touch : input.touches) {
        switch (touch.phase) {
            case eng::TouchPhase::Ended:
            case eng::TouchPhase::Canceled:
                handleEnd(touch);
                break;
            case eng::TouchPhase::Moved:
                handleMoved(touch);
                break;
            case eng::TouchPhase::Began:
                handleBegan(touch);
                break;
            case eng::TouchPhase::Stationary:
                break;
        }
    }
}

// The mouse position is remembered only while the button is involved, so the first move after a press
// measures from the press.
eng::Touch TouchHandler::Simulate(const eng::Input& input) {
    eng::Vec3 mouse = input.mousePosition;
    eng::Touch touch;
    touch.fingerId = kMouseFinger;
    touch.position = eng::Vec2(mouse.x, mouse.y);
    touch.deltaPosition = eng::Vec2(mouse.x - lastMousePosition.x, mouse.y - lastMousePosition.y);
    lastMousePosition = mouse;
    return touch;
}

// A finger that comes down while another is followed takes over, but the drag keeps measuring from where
// the first finger began.
void TouchHandler::handleBegan(const eng::Touch& touch) {
    if (onOverlayButton(touch))
        return;
    if (fingerId < 0)
        startPoint = touch.position;
    fingerId = touch.fingerId;
    lastPoint = touch.position;
    TouchData td;
    td.startPosition = startPoint;
    td.currentPosition = startPoint;
    sendEvent(TouchEventType::Began, td);
}

// As of the screen's last layout, which is what the player saw when the finger came down.
bool TouchHandler::onOverlayButton(const eng::Touch& touch) const {
    auto* screen = scene().findService<eng::UIScreen>();
    return screen && screen->buttonAt(touch.position) != nullptr;
}

void TouchHandler::handleMoved(const eng::Touch& touch) {
    if (touch.fingerId != fingerId)
        return;
    lastPoint = touch.position;
    sendEvent(TouchEventType::Move, followedTouch(touch));
}

void TouchHandler::endFollowedTouch() {
    if (fingerId < 0)
        return;
    eng::Touch lifted;
    lifted.fingerId = fingerId;
    lifted.position = lastPoint;
    handleEnd(lifted);
}

void TouchHandler::handleEnd(const eng::Touch& touch) {
    if (touch.fingerId != fingerId)
        return;
    fingerId = -1;
    sendEvent(TouchEventType::End, followedTouch(touch));
}

TouchData TouchHandler::followedTouch(const eng::Touch& touch) const {
    float width = engine().screenSize().x;
    TouchData td;
    td.startPosition = startPoint;
    td.currentPosition = touch.position;
    td.relativeTotalDelta = (touch.position - startPoint) / width;
    td.relativeDelta = touch.deltaPosition / width;
    return td;
}

// Walks by index and reads the length again before every call: a listener added during the dispatch is
// called in it, and when one removes itself the listener that moves into its place waits for the next
// dispatch. Each listener is copied before its call, since registering another may move the list.
void TouchHandler::sendEvent(TouchEventType eventType, const TouchData& td) {
    const auto& list = callbacks[static_cast<size_t>(eventType)];
    for (size_t i = 0; i < list.size(); ++i) {
        TouchCallback listener = list[i];
        listener(td);
    }
}

}  // namespace game
