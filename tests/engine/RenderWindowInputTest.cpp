// The window's edge conversions, fed through SDL's own event queue on the off-screen driver; skipped
// where no off-screen window opens.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/platform/Window.h"

namespace eng {
namespace {

// Gives each test a new window and a new Input. The window is 100 wide and 200 high, so a mix-up
// of the axes or a missing flip of y shows in the expected numbers.
class RenderWindowInputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WindowConfig config;
        config.offscreen = true;
        config.width = 100;
        config.height = 200;
        std::string error;
        window = Window::open(config, &error);
        // A skip in SetUp also keeps the test body from running, so the tests can use window
        // without checking it for null.
        if (!window)
            GTEST_SKIP() << "no off-screen window here: " << error;
    }

    void pushMouseButton(Uint32 type, Uint8 button, int x, int y) {
        // The braces zero the whole event, so fields not set here reach the window as 0.
        SDL_Event e{};
        e.type = type;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
    void pushMouseMotion(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
    }
    // x, y in SDL's normalised window coordinates (top-left origin).
    void pushFinger(Uint32 type, SDL_FingerID finger, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    }
    // One call stands for one frame: it handles the events queued so far and updates input, whose
    // down and up edges last until the next call.
    WindowEvents pump() { return window->pumpEvents(input); }

    std::unique_ptr<Window> window;
    Input input;
};

TEST_F(RenderWindowInputTest, MouseComesInBottomLeftPixels) {
    pushMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20);
    pump();
    // SDL counts y from the top, Input from the bottom: 200 - 20 = 180.
    EXPECT_EQ(input.mousePosition, Vec3(10, 180, 0));
    EXPECT_TRUE(input.mouseButtonDown(0));
    EXPECT_TRUE(input.mouseButton(0));

    pushMouseMotion(30, 50);
    pump();
    EXPECT_EQ(input.mousePosition, Vec3(30, 150, 0));
    // The press is an edge seen in one frame only, while the held state lasts until the release.
    EXPECT_FALSE(input.mouseButtonDown(0));
    EXPECT_TRUE(input.mouseButton(0));

    pushMouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 30, 50);
    pushMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 30, 50);
    pump();
    EXPECT_TRUE(input.mouseButtonUp(0));
    EXPECT_TRUE(input.mouseButtonDown(1));
}

TEST_F(RenderWindowInputTest, FingersBecomeTouchesWithPhasesAndFlippedDeltas) {
    pushFinger(SDL_FINGERDOWN, 7001, 0.25f, 0.25f);
    pump();
    ASSERT_EQ(input.touches.size(), 1u);
    // Fingers get small numbers of their own from 0 up, not SDL's id 7001.
    EXPECT_EQ(input.touches[0].fingerId, 0);
    EXPECT_EQ(input.touches[0].phase, TouchPhase::Began);
    // 0.25 * 100 = 25 across, and 200 - 0.25 * 200 = 150 up from the bottom.
    EXPECT_EQ(input.touches[0].position, Vec2(25, 150));

    // Two moves in one frame add up; moving down the screen is a negative delta.
    pushFinger(SDL_FINGERMOTION, 7001, 0.3f, 0.3f);
    pushFinger(SDL_FINGERMOTION, 7001, 0.35f, 0.35f);
    pushFinger(SDL_FINGERDOWN, 9002, 0.5f, 0.5f);
    pump();
    ASSERT_EQ(input.touches.size(), 2u);
    EXPECT_EQ(input.touches[0].phase, TouchPhase::Moved);
    // From 0.25 to 0.35 is a tenth of the window: 10 pixels across and 20 down, counted from where
    // the last frame left the finger.
    EXPECT_NEAR(input.touches[0].deltaPosition.x, 10.0f, 1e-3f);
    EXPECT_NEAR(input.touches[0].deltaPosition.y, -20.0f, 1e-3f);
    EXPECT_EQ(input.touches[1].fingerId, 1);
    EXPECT_EQ(input.touches[1].phase, TouchPhase::Began);

    // No event is queued, yet the phase and delta must still be reset, or the finger would seem to
    // go on moving.
    pump();
    EXPECT_EQ(input.touches[0].phase, TouchPhase::Stationary);
    EXPECT_EQ(input.touches[0].deltaPosition, Vec2(0.0f));

    pushFinger(SDL_FINGERUP, 7001, 0.35f, 0.35f);
    pump();
    // A lifted finger stays in the list for this one frame so that its end can be seen; the next
    // pump drops it.
    EXPECT_EQ(input.touches[0].phase, TouchPhase::Ended);
    pump();
    ASSERT_EQ(input.touches.size(), 1u);
    // The freed number goes to the next finger that lands.
    pushFinger(SDL_FINGERDOWN, 5003, 0.1f, 0.9f);
    pump();
    ASSERT_EQ(input.touches.size(), 2u);
    // Finger 9002 keeps number 1 but has moved up to index 0, so a place in the list is not a
    // finger's number.
    EXPECT_EQ(input.touches[1].fingerId, 0);
}

// A phone's first finger is also the primary mouse button, so what reads the mouse plays with a finger;
// later fingers leave the mouse alone, and the mouse is free again once that finger is gone.
TEST_F(RenderWindowInputTest, TheFirstFingerDrivesThePrimaryMouseButton) {
    pushFinger(SDL_FINGERDOWN, 7001, 0.25f, 0.25f);
    pump();
    EXPECT_TRUE(input.mouseButtonDown(0));
    EXPECT_EQ(input.mousePosition, Vec3(25, 150, 0));
    EXPECT_EQ(input.mouseFinger, 0);

    pushFinger(SDL_FINGERDOWN, 9002, 0.5f, 0.5f);
    pushFinger(SDL_FINGERMOTION, 9002, 0.6f, 0.6f);
    pushFinger(SDL_FINGERMOTION, 7001, 0.3f, 0.3f);
    pump();
    EXPECT_FALSE(input.mouseButtonDown(0));
    EXPECT_TRUE(input.mouseButton(0));
    // 0.3 * 100 = 30 and 200 - 0.3 * 200 = 140 come from the first finger; following the second
    // would have given 60 and 80.
    EXPECT_NEAR(input.mousePosition.x, 30.0f, 1e-3f);
    EXPECT_NEAR(input.mousePosition.y, 140.0f, 1e-3f);

    pushFinger(SDL_FINGERUP, 7001, 0.3f, 0.3f);
    pump();
    EXPECT_TRUE(input.mouseButtonUp(0));
    EXPECT_EQ(input.mouseFinger, 0) << "the frame of the lift still knows the finger was the mouse";
    pushFinger(SDL_FINGERMOTION, 9002, 0.7f, 0.7f);
    pump();
    EXPECT_FALSE(input.mouseButton(0)) << "the second finger does not take the mouse over";
    // -1 means that no finger is acting as the mouse.
    EXPECT_EQ(input.mouseFinger, -1);
    EXPECT_NEAR(input.mousePosition.x, 30.0f, 1e-3f);
}

TEST_F(RenderWindowInputTest, QuitAndGoingToTheBackgroundCancelWhatIsHeld) {
    // Both ways of going away run in the same window, so each pass must bring the focus back
    // before the next begins.
    for (Uint8 away : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_HIDDEN}) {
        SCOPED_TRACE(away == SDL_WINDOWEVENT_HIDDEN ? "hidden" : "focus lost");
        pushFinger(SDL_FINGERDOWN, 1, 0.5f, 0.5f);
        pushMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 5);
        pump();
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = away;
        SDL_PushEvent(&event);
        WindowEvents events = pump();
        EXPECT_TRUE(events.focusLost);
        EXPECT_FALSE(window->hasFocus());
        // The second pass expects one touch as well, so the touch cancelled in the first must not
        // linger.
        ASSERT_EQ(input.touches.size(), 1u);
        EXPECT_EQ(input.touches[0].phase, TouchPhase::Canceled);
        // No release event was sent; losing the focus itself has to let the button go, or it would
        // stay held.
        EXPECT_TRUE(input.mouseButtonUp(0));

        // The same event is sent again with only its window code changed, as SDL_PushEvent copies
        // what it is given.
        event.window.event =
            away == SDL_WINDOWEVENT_HIDDEN ? SDL_WINDOWEVENT_SHOWN : SDL_WINDOWEVENT_FOCUS_GAINED;
        SDL_PushEvent(&event);
        EXPECT_TRUE(pump().focusGained);
        EXPECT_TRUE(window->hasFocus());
    }

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_TRUE(pump().quit);
}

}  // namespace
}  // namespace eng
