/*
 * Tests the text format for scripted input, first as a parser and then in play. The parsing tests
 * compare commands, or the line number and message of the error. The playback tests hook a player
 * into the engine before each frame: it writes the commands that are due into the input, the touch
 * hub turns that into callbacks, and a listening component stores them in a vector owned by the
 * fixture. The tests then compare that vector as lines of text.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "TestEngine.h"
#include "engine/platform/InputScript.h"
#include "engine/platform/InputScriptPlayer.h"
#include "input/TouchHandler.h"

namespace eng {
namespace {

using Kind = InputCommand::Kind;

TEST(InputScript, ParsesEveryCommandWithCommentsAndBlankLines) {
    InputScript script = InputScript::parse(
        "# warm-up\n"
        "\n"
        "0 down 10 20\n"
        "0.5   move 11.5 -3   # hover off the edge\r\n"
        "0.5 up 12 22\n"
        "1 down 1 2 3\n"
        "1 move 4 5 3\n"
        "1.25 up 6 7 3\n"
        "2 tap 540 960\n"
        "2.5 drag 100 200 300 400 0.75\n"
        "4 click ContinueButton\n"
        "4 tap-world 0 1.5 -2\n"
        "5 quit");
    const auto& c = script.commands();
    // Thirteen lines less the comment and the blank one leave eleven commands. It is an ASSERT
    // because the checks below index the list.
    ASSERT_EQ(c.size(), 11u);
    EXPECT_EQ(c[0].kind, Kind::Down);
    // A down, move or up without a third number belongs to the mouse; "1 down 1 2 3" belongs to
    // finger 3.
    EXPECT_EQ(c[0].finger, InputCommand::kMouse);
    EXPECT_EQ(c[0].line, 3);
    EXPECT_EQ(c[1].position, Vec2(11.5f, -3.0f));
    EXPECT_DOUBLE_EQ(c[1].time, 0.5);
    EXPECT_EQ(c[3].finger, 3);
    EXPECT_EQ(c[5].kind, Kind::Up);
    EXPECT_EQ(c[6].kind, Kind::Tap);
    EXPECT_EQ(c[7].kind, Kind::Drag);
    EXPECT_EQ(c[7].position, Vec2(100, 200));
    EXPECT_EQ(c[7].end, Vec2(300, 400));
    EXPECT_DOUBLE_EQ(c[7].duration, 0.75);
    EXPECT_EQ(c[8].name, "ContinueButton");
    EXPECT_EQ(c[9].world, Vec3(0, 1.5f, -2));
    EXPECT_EQ(c[10].kind, Kind::Quit);
    EXPECT_EQ(c[10].line, 13);
}

TEST(InputScript, RefusesAMalformedLineNamingIt) {
    struct Case {
        std::string text;
        int line;
        std::string problem;  // a part of the message
    };
    const std::vector<Case> cases = {
        {"0 tap 1 2\nsoon tap 1 2", 2, "'soon' is not a time"},
        {"-1 tap 1 2", 1, "negative"},
        {"0 tap 1 2\n\n# pause\n2 tap 1 2\n1 tap 1 2", 5, "earlier than the time on line 4"},
        {"0", 1, "a command must follow"},
        {"0 jump 1 2", 1, "unknown command 'jump'"},
        {"0 tap 1", 1, "'tap' takes X Y, not 1 values"},
        {"0 tap 1 2 3", 1, "'tap' takes X Y"},
        {"0 down 1 2 3 4", 1, "'down' takes X Y [FINGER]"},
        {"0 drag 1 2 3 4", 1, "'drag' takes X0 Y0 X1 Y1 SECONDS"},
        {"0 click", 1, "'click' takes NAME"},
        {"0 quit now", 1, "'quit' takes nothing"},
        {"0 tap-world 1 2", 1, "'tap-world' takes X Y Z"},
        {"0 tap x 2", 1, "'x' is not a number (X)"},
        {"0 tap 1 2px", 1, "'2px' is not a number (Y)"},
        {"0 tap nan 2", 1, "'nan' is not a number"},
        {"0 tap 1 1e39", 1, "'1e39' is out of range (Y)"},
        {"0 tap-world 1 2 -1e39", 1, "'-1e39' is out of range (Z)"},
        {"0 drag 1 2 3 4 0", 1, "SECONDS above 0"},
        {"0 down 1 2 -1", 1, "finger '-1' is not a whole number"},
        {"0 down 1 2 1.5", 1, "finger '1.5'"},
        {"0 down 1 2\n1 down 1 2", 2, "the mouse button is already down (since line 1)"},
        {"0 down 1 2 4\n1 down 1 2 4", 2, "finger 4 is already down"},
        {"0 move 1 2 4", 1, "finger 4 is not down"},
        {"0 down 1 2 4\n1 up 1 2 4\n2 up 1 2 4", 3, "finger 4 is not down"},
        {"0 up 1 2", 1, "the mouse button is not down"},
        {"0 down 1 2\n1 tap 5 5", 2, "already down"},
        {"0 drag 1 2 3 4 1\n0.5 tap 5 5", 2, "still in the drag of line 1"},
        {"0 drag 1 2 3 4 1\n0.5 down 5 5", 2, "still in the drag of line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            InputScript::parse(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const InputScriptError& e) {
            EXPECT_EQ(e.line(), c.line);
            std::string what = e.what();
            // rfind with position 0 can match only at the start, so the message must begin with
            // the line number.
            EXPECT_EQ(what.rfind("line " + std::to_string(c.line) + ": ", 0), 0u) << what;
            EXPECT_NE(what.find(c.problem), std::string::npos) << what;
        }
    }
}

TEST(InputScript, KeepsTheMouseAndEachFingerApart) {
    // The drag starts at 1 and lasts 0.5, so a tap at exactly 1.5 is allowed: the end of a drag no
    // longer belongs to it. Finger 0 stays down from 0 to 1.5 without getting in the mouse's way.
    EXPECT_NO_THROW(
        InputScript::parse("0 move 5 5\n"    // the mouse may hover
                           "0 down 1 2 0\n"  // finger 0 is not the mouse
                           "0 down 1 2\n"
                           "0.5 up 1 2\n"
                           "1 drag 1 1 2 2 0.5\n"
                           "1.5 tap 3 3\n"  // the drag is over
                           "1.5 up 1 2 0"));
}

// What is no script is refused with its name, and a source without end is not read to the end.
TEST(InputScript, LoadRefusesWhatIsNoScriptByName) {
    // The zero device can be opened and read, so nothing but the size limit ends the reading.
    const struct {
        const char* path;
        const char* problem;
    } cases[] = {
        {"/nonexistent/script.txt", "cannot read"},
        {"/tmp", "is a folder"},
        {"/dev/zero", "is longer than 4 MiB"},
    };
    for (const auto& c : cases) {
        try {
            InputScript::load(c.path);
            ADD_FAILURE() << c.path << " was taken as a script";
        } catch (const InputScriptError& e) {
            EXPECT_EQ(e.line(), 0);
            std::string what = e.what();
            EXPECT_NE(what.find(std::string("\"") + c.path + "\""), std::string::npos) << what;
            EXPECT_NE(what.find(c.problem), std::string::npos) << what;
        }
    }
}

struct Event {
    game::TouchEventType type;
    game::TouchData data;
};

// Stores the touch callbacks in the order they arrive. The vector belongs to the fixture and has
// to be set before the first event, because the handlers use the pointer without a check.
class TouchRecorder : public ComponentOf<TouchRecorder> {
  public:
    static constexpr const char* kTypeName = "TouchRecorder";
    std::vector<Event>* events = nullptr;
    void start() override {
        using game::TouchCallback;
        using game::TouchEventType;
        // A handler receives the touch data alone, so there is one for each type, and it adds the
        // type to what it stores.
        game::TouchHandler::on(TouchEventType::Began, TouchCallback::bind(this, &TouchRecorder::began));
        game::TouchHandler::on(TouchEventType::Move, TouchCallback::bind(this, &TouchRecorder::moved));
        game::TouchHandler::on(TouchEventType::End, TouchCallback::bind(this, &TouchRecorder::ended));
    }
    void began(game::TouchData td) { events->push_back({game::TouchEventType::Began, td}); }
    void moved(game::TouchData td) { events->push_back({game::TouchEventType::Move, td}); }
    void ended(game::TouchData td) { events->push_back({game::TouchEventType::End, td}); }
};

// A script played into a headless engine with the touch hub, on frames of 1/8 s (exact in binary), so
// frame k runs at game time k/8.
class InputScriptPlayback : public ::testing::Test {
  protected:
    // Call it once, before the first step. With simulateTouch on, the hub makes touches from the
    // mouse; the finger test turns it off so that the script's fingers are what the hub follows.
    void play(const std::string& text, bool simulateTouch = true) {
        player = std::make_unique<InputScriptPlayer>(InputScript::parse(text));
        t.engine().setScreenSize(Vec2(1080.0f, 1920.0f));
        t.scene().createNode("Hub")->addComponent<game::TouchHandler>().simulateTouch = simulateTouch;
        t.scene().createNode("Listener")->addComponent<TouchRecorder>().events = &events;
        t.engine().beforeFrame = [this] {
            Input& input = t.engine().input();
            // Comes before advance(), so that what the script writes belongs to the frame about to
            // run.
            input.beginFrame();
            player->advance(input, t.engine().clock().time());
        };
    }
    // One line per event: "Began 100,100 start 100,100".
    std::vector<std::string> log() const {
        // Indexed by the number of the event type, so the names must stay in the order of the
        // enumeration.
        static const char* names[] = {"Began", "Move", "End"};
        std::vector<std::string> lines;
        for (const Event& e : events) {
            // Cuts fractions off, so the log compares whole pixels; finer values are checked on
            // the events themselves.
            auto xy = [](Vec2 v) { return std::to_string(int(v.x)) + "," + std::to_string(int(v.y)); };
            lines.push_back(std::string(names[int(e.type)]) + " " + xy(e.data.currentPosition) + " from " +
                            xy(e.data.startPosition));
        }
        return lines;
    }

    TestEngine t{0.125};
    std::unique_ptr<InputScriptPlayer> player;
    std::vector<Event> events;
};

TEST_F(InputScriptPlayback, DragPressesMovesEveryFrameAndReleasesAtTheEnd) {
    play("0.25 drag 100 200 500 1000 0.5");
    t.step(8);
    // The drag starts on frame 2 and lasts four frames, so each one covers a quarter of the way,
    // 100 by 200. Frames 3 to 5 move and frame 6 releases at the end point. The two steps left
    // over must add nothing.
    EXPECT_EQ(log(), (std::vector<std::string>{"Began 100,200 from 100,200", "Move 200,400 from 100,200",
                                               "Move 300,600 from 100,200", "Move 400,800 from 100,200",
                                               "End 500,1000 from 100,200"}));
    ASSERT_EQ(events.size(), 5u);
    // Both axes are divided by the screen width, 1080, and not y by the height of 1920, so equal
    // distances in pixels stay equal in either direction.
    EXPECT_FLOAT_EQ(events[1].data.relativeDelta.x, 100.0f / 1080.0f);
    EXPECT_FLOAT_EQ(events[1].data.relativeDelta.y, 200.0f / 1080.0f);
    EXPECT_FLOAT_EQ(events[4].data.relativeTotalDelta.y, 800.0f / 1080.0f);
    EXPECT_TRUE(player->finished());
}

TEST_F(InputScriptPlayback, TapsOnOneFrameReleaseOnTheNextAndQueueBehindEachOther) {
    // Two taps due together cannot share the mouse: the second one waits, and so does the line after it.
    play("0.125 tap 10 20\n0.125 tap 30 40\n0.125 down 50 60 2");
    t.step();
    EXPECT_EQ(log(), (std::vector<std::string>{"Began 10,20 from 10,20"}));
    t.step(3);
    EXPECT_EQ(log(), (std::vector<std::string>{"Began 10,20 from 10,20", "End 10,20 from 10,20",
                                               "Began 30,40 from 30,40", "End 30,40 from 30,40"}));
    // The finger's press does not appear in the log, as the hub is simulating touches from the
    // mouse here, so it is looked for in the input itself.
    ASSERT_EQ(t.engine().input().touches.size(), 1u);
    EXPECT_EQ(t.engine().input().touches[0].fingerId, 2);
}

TEST_F(InputScriptPlayback, FingerLinesArriveAsTouches) {
    play(
        "0.125 down 100 100 1\n0.25 move 208 100 1\n0.25 down 500 500 2\n0.5 up 208 100 1\n0.625 up 600 500 "
        "2",
        false);
    t.step(5);
    // Five lines give four events, and all of them count from 100,100, where finger 1 went down.
    // The one End comes at 600,500, where finger 2 was lifted.
    EXPECT_EQ(log(), (std::vector<std::string>{"Began 100,100 from 100,100", "Move 208,100 from 100,100",
                                               "Began 100,100 from 100,100", "End 600,500 from 100,100"}));
    // 208 - 100 = 108 pixels, a tenth of the width.
    EXPECT_FLOAT_EQ(events[1].data.relativeDelta.x, 0.1f);
}

TEST_F(InputScriptPlayback, TapWorldAimsThroughTheCameraHookAndClickAndQuitReachTheRunner) {
    play("0.125 tap-world 1 2 3\n0.125 click Retry\n0.25 tap-world 9 9 9\n0.375 quit\n0.375 tap 1 1");
    std::vector<std::string> clicked;
    // Both hooks are set after play() but before the first step, which is early enough because the
    // player runs from the frame hook.
    player->onClick = [&](const std::string& name) { clicked.push_back(name); };
    // Stands in for a camera: (1, 2, 3) lands on 100,200, while x 9 is over the limit and gives no
    // screen point. That tap is reported with its script line and skipped, and the script goes on
    // to the quit.
    player->worldToScreen = [](Vec3 p) -> std::optional<Vec2> {
        if (p.x > 5)
            return std::nullopt;  // behind the camera
        return Vec2(p.x * 100, p.y * 100);
    };
    t.step(4);
    EXPECT_EQ(log(), (std::vector<std::string>{"Began 100,200 from 100,200", "End 100,200 from 100,200"}));
    EXPECT_EQ(clicked, (std::vector<std::string>{"Retry"}));
    EXPECT_TRUE(Log::contains("Input script line 3: the camera does not see (9, 9, 9)", LogLevel::Error));
    EXPECT_TRUE(player->quitRequested());
    // The tap after quit is still waiting, so the script counts as unfinished though quitting was
    // asked for.
    EXPECT_FALSE(player->finished()) << "nothing after quit runs";
}

}  // namespace
}  // namespace eng
