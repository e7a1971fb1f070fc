/*
 * Checks how an Animator plays clips on a node: which events it delivers and when, how tracks pose
 * nodes, how states are switched, loaded, cloned and set up from content, and how malformed clips
 * are refused. Most of the animator tests step a TestEngine by a fixed frame length, then read the
 * playhead, the poses, an EventLog or the error lines of the log. An animator enters its default
 * state on a step, not when it is created, so a test steps at least once before it expects
 * anything to play. The clip tests need no scene and look at the text of the ContentError.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestEngine.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationEventReceiver.h"
#include "engine/anim/Animator.h"
#include "engine/platform/DataDirectory.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Content.h"
#include "engine/scene/JsonFields.h"
#include "engine/scene/Node.h"

namespace eng {
namespace {

// Records every event it receives with the animator's clock and playhead at that moment.
class EventLog : public ComponentOf<EventLog>, public AnimationEventReceiver {
  public:
    // The content test names the component by this string in its JSON, after adding the class to
    // the registry.
    static constexpr const char* kTypeName = "EventLog";

    struct Entry {
        std::string name;
        std::string argument;
        double gameTime;
        float normalizedTime;
    };
    std::vector<Entry> entries;
    // May stay null; entries then carry -1 as their normalized time, which no real playhead gives
    // here.
    Animator* watched = nullptr;
    // Runs inside the delivery of an event, after the entry is stored, so a callback that switches
    // states still leaves its own event in the log.
    std::function<void(const AnimationEvent&)> then;

    void onAnimationEvent(const AnimationEvent& event) override {
        // The clock gives the frame's time while the playhead gives the event's own moment.
        // Keeping both lets a test tell in which frame an event came and where in the clip it sat.
        entries.push_back({event.name, event.argument, engine().clock().time(),
                           watched ? watched->normalizedTime() : -1.0f});
        if (then)
            then(event);
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : entries)
            out.push_back(e.name);
        return out;
    }
};

// Counts error lines, not occurrences: a line holding the fragment twice adds one, and lines of
// other levels add nothing.
int linesContaining(const std::string& fragment) {
    int count = 0;
    for (const LogLine& line : Log::lines())
        count += line.level == LogLevel::Error && line.text.find(fragment) != std::string::npos;
    return count;
}

std::shared_ptr<const AnimationClip> fixtureClip(bool loop = true) {
    // Kept non-const until the loop flag is set, so the argument overrides whatever the fixture
    // file says about looping.
    auto clip = AnimationClip::load(COREBREAKER_FIXTURES_DIR "/anim/EventTimes.json");
    clip.loop = loop;
    return std::make_shared<const AnimationClip>(std::move(clip));
}

// "inline" takes the place of the file name that a clip's error messages carry. Bad text throws
// and so fails the test that called this.
std::shared_ptr<const AnimationClip> clipFromText(const std::string& text) {
    return std::make_shared<const AnimationClip>(
        AnimationClip::fromJson(nlohmann::json::parse(text), "inline"));
}

// A model node with an "Arm" child, an animator whose default state is the fixture clip, and an event log.
struct Rig {
    explicit Rig(double dt, bool loop = true) : test(dt) {
        model = test.scene().createNode("Model");
        arm = test.scene().createNode("Arm", model.get());
        animator = &model->addComponent<Animator>();
        animator->addState("Pass", fixtureClip(loop));
        // Has neither tracks nor events, so playing it adds nothing to the log and moves no node.
        animator->addState("Still", clipFromText(R"({"length": 1})"));
        animator->defaultState = "Pass";
        log = &model->addComponent<EventLog>();
        log->watched = animator;
    }
    // Declared before the nodes so that it is built first and destroyed last; the scene exists
    // before nodes are created in it, and the engine outlives the pointers held here.
    TestEngine test;
    std::shared_ptr<Node> model;
    std::shared_ptr<Node> arm;
    // Not owned: the animator and the log are components of the model node and are valid only as
    // long as it is.
    Animator* animator;
    EventLog* log;
};

TEST(Animator, EventsFireExactlyOncePerPassAtTheirTimes) {
    struct Case {
        double dt;
        int frames;
        bool loop;
        // Events up to and including the last frame's end count. 16 steps of 0.125 end at 2.0,
        // which takes in the third Start but not the Quarter at 2.25, so 7; 6 steps of 0.375 end
        // at 2.25 and give 8. Without looping one pass gives 3, however long it runs.
        size_t expectedCount;
    };
    // Every pass fires Start (0), Quarter (0.25) and End (1.0) once, whatever the frame length: fine
    // steps, steps that straddle the wrap, and one step spanning two and a half loops.
    const Case cases[] = {
        {0.125, 16, true, 7},  {0.375, 6, true, 8}, {2.5, 1, true, 8},
        {0.125, 16, false, 3}, {5.0, 1, false, 3},
    };
    // Each case must match a prefix of this list. The second value serves both as normalized time,
    // which keeps growing over the loops, and as seconds, since the clip lasts one second. At 1.0
    // the End of one pass comes before the Start of the next.
    const std::vector<std::pair<std::string, float>> passes = {
        {"Start", 0.0f},    {"Quarter", 0.25f}, {"End", 1.0f},   {"Start", 1.0f},
        {"Quarter", 1.25f}, {"End", 2.0f},      {"Start", 2.0f}, {"Quarter", 2.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("dt " + std::to_string(c.dt) + (c.loop ? " looping" : " once"));
        Rig rig(c.dt, c.loop);
        rig.test.step(c.frames);
        const auto& got = rig.log->entries;
        // Must stop the test on a mismatch: the loop below indexes passes by i, and only counts up
        // to its 8 entries are in range.
        ASSERT_EQ(got.size(), c.expectedCount);
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].name, passes[i].first) << "event " << i;
            // Even when one 2.5 s step delivers all 8 events, each must see the playhead at its
            // own moment, not at the end of the step.
            EXPECT_FLOAT_EQ(got[i].normalizedTime, passes[i].second) << "event " << i;
            // It fires in the frame whose span of game time holds its moment (the clip began at time 0;
            // time 0 itself belongs to the first frame).
            const double moment = passes[i].second;
            EXPECT_GE(got[i].gameTime + 1e-6, moment) << "event " << i;
            // The frame must begin before the moment. With a step of 0.375 the first Quarter
            // arrives at 0.375, and its frame began at 0, before 0.25. Start at 0 would fail a
            // strict comparison with a frame that begins at 0, hence the floor of 1e-9.
            EXPECT_LT(got[i].gameTime - c.dt, std::max(moment, 1e-9)) << "event " << i;
        }
        if (!c.loop) {
            // A finished clip stays at 1.0 rather than counting on: the case with one 5 s step
            // ends there too.
            EXPECT_TRUE(rig.animator->isFinished());
            EXPECT_FLOAT_EQ(rig.animator->normalizedTime(), 1.0f);
        }
    }
}

TEST(Animator, EventsCarryTheirArgument) {
    Rig rig(0.125);
    // Two steps end at exactly 0.25, so this also shows that an event on the very end of a frame
    // belongs to that frame.
    rig.test.step(2);
    ASSERT_EQ(rig.log->names(), (std::vector<std::string>{"Start", "Quarter"}));
    EXPECT_EQ(rig.log->entries[1].argument, "a quarter in");
}

TEST(Animator, RestartingFiresTheStartEventsAgainButPlayingTheCurrentStateDoesNot) {
    Rig rig(0.125);
    rig.test.step(3);  // 0.375 s in: Start, Quarter
    // Playing the state that is already current must leave the playhead alone: it goes on from
    // 0.375 to 0.5, and Start does not fire again.
    rig.animator->play("Pass");
    rig.test.step(1);
    EXPECT_EQ(rig.log->names(), (std::vector<std::string>{"Start", "Quarter"}));
    EXPECT_FLOAT_EQ(rig.animator->time(), 0.5f);

    // The playhead is back at 0 at once, but the Start event waits for the next step.
    rig.animator->playFromStart("Pass");
    EXPECT_FLOAT_EQ(rig.animator->time(), 0.0f);
    rig.test.step(1);
    EXPECT_EQ(rig.log->names(), (std::vector<std::string>{"Start", "Quarter", "Start"}));

    // Leaving for another state makes the later play of Pass a real switch, so it begins at 0
    // again and two steps reach both Start and Quarter.
    rig.animator->play("Still");
    rig.test.step(1);
    rig.animator->play("Pass");
    EXPECT_EQ(rig.animator->currentState(), "Pass");
    rig.test.step(2);
    EXPECT_EQ(rig.log->names(), (std::vector<std::string>{"Start", "Quarter", "Start", "Start", "Quarter"}));
}

TEST(Animator, AReceiverThatSwitchesStatesCutsTheOldClipsRemainingEvents) {
    Rig rig(2.5);
    // The single 2.5 s step below would deliver 8 events. Switching inside the second one must
    // drop the other 6, although they lie within the same step.
    rig.log->then = [&rig](const AnimationEvent& event) {
        if (event.name == "Quarter")
            rig.animator->play("Still");
    };
    rig.test.step(1);
    EXPECT_EQ(rig.log->names(), (std::vector<std::string>{"Start", "Quarter"}));
    EXPECT_EQ(rig.animator->currentState(), "Still");
}

TEST(Animator, EventsGoToTheTargetNodesReceiversOnly) {
    Rig rig(0.125);
    auto relay = rig.test.scene().createNode("Player");
    auto& targetLog = relay->addComponent<EventLog>();
    auto& disabledLog = relay->addComponent<EventLog>();
    disabledLog.setEnabled(false);
    // The target replaces the animator's own node as the receiver, so the log on the model must
    // stay empty.
    rig.animator->eventTarget = relay;
    rig.test.step(2);
    EXPECT_EQ(targetLog.names(), (std::vector<std::string>{"Start", "Quarter"}));
    EXPECT_TRUE(disabledLog.entries.empty());
    EXPECT_TRUE(rig.log->entries.empty());
}

TEST(Animator, SamplesTracksWithLinearAndSmoothInterpolation) {
    TestEngine test(0.25);
    auto model = test.scene().createNode("Model");
    auto arm = test.scene().createNode("Arm", model.get());
    auto& animator = model->addComponent<Animator>();
    // The rotation track without a "node" drives the animator's own node. Its keys are angles on
    // purpose: as quaternions, 0 and 360 degrees are the same rotation and the model would not
    // turn.
    animator.addState("Move", clipFromText(R"({
        "length": 1, "loop": true,
        "tracks": [
          {"node": "Arm", "property": "position", "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [4, 0, 0]}]},
          {"node": "Arm", "property": "scale", "interpolation": "smooth",
           "keys": [{"time": 0, "value": 1}, {"time": 1, "value": 3}]},
          {"property": "rotation", "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 360, 0]}]},
          {"node": "Arm", "property": "rotation", "interpolation": "smooth",
           "keys": [{"time": 0, "value": [0, 0, 0, 1]}, {"time": 0.5, "value": [0, 0.7071068, 0, 0.7071068]}]}
        ]})"));
    animator.defaultState = "Move";
    struct Case {
        int frames;
        float x;       // linear position
        // At t 0.25 smoothstep is 3 * 0.0625 - 2 * 0.015625 = 0.15625, which gives a scale of
        // 1.3125.
        float scale;   // smooth: 1 + 2 * smoothstep(t)
        float spinY;   // euler keys blend their angles: 0 -> 360 turns once
        float armYaw;  // quaternion keys, smooth, held after their last key
    };
    const Case cases[] = {
        {1, 1.0f, 1.3125f, 90.0f, 45.0f},   // t 0.25: smoothstep 0.5 for the arm's half-second span
        {2, 2.0f, 2.0f, 180.0f, 90.0f},     // t 0.5
        {3, 3.0f, 2.6875f, 270.0f, 90.0f},  // t 0.75
        {5, 1.0f, 1.3125f, 90.0f, 45.0f},   // t 1.25: the loop wrapped to 0.25
    };
    int stepped = 0;
    for (const Case& c : cases) {
        // The frames of a case count from the start of the test, so only the difference is
        // stepped: 3 to 5 is two more frames, across the wrap at t 1.
        test.step(c.frames - stepped);
        stepped = c.frames;
        SCOPED_TRACE("frame " + std::to_string(c.frames));
        EXPECT_NEAR(arm->localPosition().x, c.x, 1e-4f);
        EXPECT_NEAR(arm->localScale().y, c.scale, 1e-4f);
        // Compares the rotations themselves, since the same pose can be written with different
        // Euler angles, such as 270 and -90.
        EXPECT_NEAR(angleBetween(model->localRotation(), euler(0, c.spinY, 0)), 0.0f, 0.05f);
        EXPECT_NEAR(angleBetween(arm->localRotation(), euler(0, c.armYaw, 0)), 0.0f, 0.05f);
    }
}

TEST(Animator, LoadsItsStatesFromContentAndReportsWhatIsMissing) {
    TestEngine test(0.25);
    auto model = test.scene().createNode("Model");
    auto arm = test.scene().createNode("Arm", model.get());
    auto& animator = model->addComponent<Animator>();
    animator.states = {
        {"Wave", "clips/test/Wave.json"}, {"Hop", "clips/test/Hop.json"}, {"Broken", "clips/none.json"}};
    animator.defaultState = "Wave";
    auto& log = model->addComponent<EventLog>();
    test.step(2);
    EXPECT_EQ(animator.currentState(), "Wave");
    EXPECT_NEAR(angleBetween(arm->localRotation(), euler(0, 0, 60)), 0.0f, 0.05f);
    EXPECT_EQ(log.names(), (std::vector<std::string>{"OnWave"}));

    // Tried twice to tell the two reports apart: an unreadable clip is logged once, an unknown
    // state on every attempt. Neither attempt may disturb the state that is playing.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_FALSE(animator.play("Broken"));
        EXPECT_FALSE(animator.play("Fly"));
    }
    EXPECT_EQ(animator.currentState(), "Wave");
    EXPECT_EQ(linesContaining("state \"Broken\": clips/none.json: cannot be read"), 1);
    EXPECT_EQ(linesContaining("no state \"Fly\""), 2);

    // A non-looping clip holds its last pose and fires its closing event once.
    ASSERT_TRUE(animator.play("Hop"));
    test.step(1);
    EXPECT_NEAR(model->localPosition().y, 0.5f, 1e-5f);
    // Together with the step before, this makes 1.25 s of play, enough to finish the clip and to
    // show that its last event is not repeated.
    test.step(4);
    EXPECT_TRUE(animator.isFinished());
    EXPECT_NEAR(model->localPosition().y, 0.0f, 1e-5f);
    EXPECT_EQ(log.names(), (std::vector<std::string>{"OnWave", "OnLanded"}));
}

TEST(Animator, ReportsTracksAndEventsThatFindNothing) {
    TestEngine test(0.125);
    auto model = test.scene().createNode("Model");
    auto& animator = model->addComponent<Animator>();
    animator.addState("Pass", fixtureClip());
    animator.defaultState = "Pass";
    // 2.5 s is two and a half passes, so Quarter comes due three times (0.25, 1.25 and 2.25) and
    // the Arm track is sampled every frame, yet each problem may be logged only once.
    test.step(20);
    EXPECT_EQ(linesContaining("animates \"Arm\", which is not below the animator"), 1);
    EXPECT_EQ(linesContaining("receives the event \"Quarter\""), 1);
}

TEST(Animator, ACloneGetsTheSetUpButNotThePlayback) {
    Rig rig(0.125);
    rig.test.step(3);
    auto copy = rig.test.scene().instantiate(*rig.model);
    auto* copied = copy->getComponent<Animator>();
    ASSERT_NE(copied, nullptr);
    // The original is 0.375 s into Pass here. The copy has no state until its first step, then
    // enters the default state from the start and stands at 0.125.
    EXPECT_EQ(copied->currentState(), "");
    rig.test.step(1);
    EXPECT_EQ(copied->currentState(), "Pass");
    EXPECT_FLOAT_EQ(copied->time(), 0.125f);
}

TEST(Animator, IsSetUpInContentFilesWithItsEventTarget) {
    ComponentRegistry registry;
    registerEngineComponents(registry);
    // Must be registered before the engine takes over the registry, or the content below could not
    // name this type.
    registry.add<EventLog>();
    TestEngine test(0.25, std::move(registry));
    std::vector<JsonFieldReader::PendingReference> references;
    auto root = test.engine().content().buildNode(nlohmann::json::parse(R"({
        "name": "Miner", "children": [
          {"name": "Player", "components": [{"type": "EventLog"}]},
          {"name": "Model", "components": [{"type": "Animator", "defaultState": "Wave", "speed": 2,
             "eventTarget": "Player", "states": [{"name": "Wave", "clip": "clips/test/Wave.json"}]}],
           "children": [{"name": "Arm"}]}]})"),
                                                  "Miner", references);
    // The event target is only a name while the tree is being built. It is tied to its node here,
    // once the whole tree exists, and before the step that delivers the first event.
    Content::resolve(*root, references);
    test.scene().add(root);
    test.step(1);
    EXPECT_EQ(root->find("Model")->getComponent<Animator>()->currentState(), "Wave");
    EXPECT_EQ(root->find("Player")->getComponent<EventLog>()->names(), (std::vector<std::string>{"OnWave"}));
}

TEST(AnimationClip, RejectsMalformedClipsNamingThePlace) {
    struct Case {
        const char* json;
        // A fragment the error must contain; where a case has a place such as tracks[0].keys[1],
        // that is part of what is checked.
        const char* message;
    };
    const Case cases[] = {
        {R"({"length": 0})", "length must be more than 0"},
        {R"({"loop": true})", "\"length\" must be a number"},
        {R"({"length": 1, "lenght": 2})", "unknown key \"lenght\""},
        {R"({"length": 1, "events": [{"time": 1.5, "name": "Late"}]})", "events[0]: time 1.5"},
        {R"({"length": 1, "events": [{"time": 0.5}]})", "events[0]: an event needs a name"},
        {R"({"length": 1, "tracks": [{"property": "colour", "keys": [{"time": 0, "value": 1}]}]})",
         "tracks[0]: property \"colour\""},
        {R"({"length": 1, "tracks": [{"property": "scale", "keys": []}]})", "at least one key"},
        {R"({"length": 1, "tracks": [{"property": "position", "interpolation": "cubic", "keys": [{"time": 0, "value": 1}]}]})",
         "interpolation \"cubic\""},
        {R"({"length": 1, "tracks": [{"property": "position", "keys": [{"time": 0.5, "value": 1}, {"time": 0.2, "value": 2}]}]})",
         "tracks[0].keys[1]: key times must ascend"},
        {R"({"length": 1, "tracks": [{"property": "rotation", "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 0, 0, 1]}]}]})",
         "all euler angles or all quaternions"},
        {R"({"length": 1, "tracks": [{"property": "position", "keys": [{"time": 0, "value": [1, 2]}]}]})",
         "tracks[0].keys[0]: a vector is [x, y, z]"},
    };
    for (const Case& c : cases) {
        try {
            // Any exception other than ContentError escapes the catch and fails the test, so the
            // type of the error is checked as well as its text.
            AnimationClip::fromJson(nlohmann::json::parse(c.json), "clips/Bad.json");
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("clips/Bad.json"), std::string::npos) << e.what();
        }
    }
}

TEST(AnimationClip, AFileThatIsNoJsonIsAContentErrorNamingIt) {
    std::string dir = TestEngine::makeTempDir();
    // The first text is well formed but its number overflows a double, the second breaks off in
    // the middle of an object. The JSON library reports these as different exceptions, and both
    // must come out as a ContentError.
    for (const char* text : {"{\"length\": 1e400}", "{\"length\": 1,"}) {
        std::string file = dir + "/Bad.json";
        // Without this check a failed write could go unnoticed: loading a file that is not there
        // might raise an error naming it too.
        ASSERT_TRUE(DataDirectory::writeAllText(file, text));
        try {
            AnimationClip::load(file);
            ADD_FAILURE() << "accepted " << text;
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace eng
