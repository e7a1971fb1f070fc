/*
 * Runs the UI toolkit without a window on fixture documents and checks look-up, layout, drawing,
 * clicks, tweens and the errors for bad markup. The fixture opens a document on a node, frame()
 * feeds input and steps the engine once, and the tests then read element rectangles, the overlay
 * items or the list of clicks. Positions are mostly given in reference units with the origin at
 * the bottom left, and divided by the layout's scale before comparing. Rectangles are brought up
 * to date by a step, so a test runs frame() before it asks where an element is.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestEngine.h"
#include "engine/render/Overlay.h"
#include "engine/scene/JsonFields.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageElement.h"
#include "engine/ui/Label.h"
#include "engine/ui/UIDocument.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIMarkup.h"
#include "engine/ui/UIScreen.h"
#include "engine/ui/UITween.h"

namespace eng {
namespace {

const std::string kFixtures = std::string(COREBREAKER_FIXTURES_DIR) + "/ui";

// Rectangles in reference units, compared after dividing the pixels by the layout's scale.
void expectUnits(const Element& e, float scale, Vec2 min, Vec2 max) {
    // Names the element in the failure message, as several are often compared in a row.
    SCOPED_TRACE(e.name());
    EXPECT_NEAR(e.screenRect().min.x / scale, min.x, 1e-3f);
    EXPECT_NEAR(e.screenRect().min.y / scale, min.y, 1e-3f);
    EXPECT_NEAR(e.screenRect().max.x / scale, max.x, 1e-3f);
    EXPECT_NEAR(e.screenRect().max.y / scale, max.y, 1e-3f);
}

// A click target that notes its label. It has two handlers so that a test can bind two different
// operations of one owner to the same button.
class Clicks : public ComponentOf<Clicks> {
  public:
    static constexpr const char* kTypeName = "Clicks";
    // Not owned and not checked for null; listener() sets it before a handler can be called.
    std::vector<std::string>* log = nullptr;
    std::string label;
    void clicked() { log->push_back(label); }
    void second() { log->push_back(label + "#2"); }
};

// A headless engine whose content is the toolkit's fixtures, with one document on a node "Hud".
class UiDocumentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        EngineConfig config;
        config.fixedDelta = 1.0 / 60.0;
        config.contentDir = kFixtures;
        // A fresh temporary directory keeps one test's data apart from that of others.
        config.dataDir = TestEngine::makeTempDir();
        engine_ = std::make_unique<Engine>(config, ComponentRegistry{});
        // Only a pointer to the component: the scene owns the node it sits on.
        hud_ = &open("hud.xml");
    }

    // Source and sort order are set before add(), because the document is loaded while the node is
    // being added. The element tree can therefore be used right after this returns, and a broken
    // file throws from here.
    UIDocument& open(const std::string& source, int sortOrder = 0, const std::string& name = "Hud") {
        auto node = std::make_shared<Node>(name);
        auto& document = node->addComponent<UIDocument>();
        document.source = source;
        document.sortOrder = sortOrder;
        engine_->scene().add(node);
        return document;
    }

    // One frame whose input is what `feed` reports.
    void frame(const std::function<void(Input&)>& feed = {}) {
        // The input frame is opened before feeding, so that what feed reports belongs to the step
        // that follows.
        Input& input = engine_->input();
        input.beginFrame();
        if (feed)
            feed(input);
        engine_->step();
    }
    // The values are captured by copy, so the returned function can be kept in a table and run in
    // a later frame.
    static std::function<void(Input&)> touch(TouchPhase phase, Vec2 at, int finger = 0) {
        return [=](Input& input) {
            // Replaces an earlier entry of the same finger, so that each finger is listed once,
            // with its newest phase.
            std::erase_if(input.touches, [&](const Touch& t) { return t.fingerId == finger; });
            input.touches.push_back(Touch{finger, at, Vec2(0.0f), phase});
        };
    }
    // Both flags together make a press and release within one frame; with neither, the pointer
    // only moves.
    static std::function<void(Input&)> mouse(bool press, bool release, Vec2 at) {
        return [=](Input& input) {
            input.mousePosition = Vec3(at, 0.0f);
            if (press)
                input.pressMouse(0);
            if (release)
                input.releaseMouse(0);
        };
    }

    // The button must exist in the hud, as the result of the look-up is not checked.
    Button& button(const std::string& name) { return *hud_->root().find<Button>(name); }
    // In pixels, the unit touch() and mouse() take. It is meaningful only after a frame has laid
    // out the document.
    Vec2 centerOf(const std::string& name) { return hud_->root().query(name)->screenRect().center(); }
    // Gives each listener a node of its own, so that a test can remove one owner without touching
    // the others.
    Clicks& listener(const std::string& label) {
        auto node = engine_->scene().createNode("Listener " + label);
        auto& clicks = node->addComponent<Clicks>();
        clicks.log = &clicked_;
        clicks.label = label;
        return clicks;
    }
    const std::vector<OverlayItem>& overlay() { return engine_->scene().service<Overlay>().items(); }
    // Counts exact matches of the text, so 0 means that the element was not drawn in the last
    // frame.
    int overlayCount(const std::string& text) {
        int n = 0;
        for (const auto& item : overlay())
            n += item.text == text;
        return n;
    }

    std::unique_ptr<Engine> engine_;
    UIDocument* hud_ = nullptr;
    std::vector<std::string> clicked_;
};

TEST_F(UiDocumentTest, FindsElementsByNameAndKindAnywhereBelow) {
    Element& root = hud_->root();
    Label* money = root.find<Label>("MoneyLabel");
    ASSERT_NE(money, nullptr);
    EXPECT_EQ(money->text(), "0");
    EXPECT_TRUE(money->bold());
    EXPECT_EQ(money->textAlign(), TextAlign::Right);
    EXPECT_NEAR(money->textColor().g, 0.8f, 1e-6f);

    EXPECT_EQ(root.find<Button>("MoneyLabel"), nullptr);  // a label, not a button
    EXPECT_EQ(root.query("NoSuchThing"), nullptr);
    EXPECT_NE(root.find<ImageElement>("JoystickCenter"), nullptr);  // two levels down
    EXPECT_NE(root.find<Label>("PlayButton"), nullptr);             // a button is a label too

    // Look-ups inside one element, as a shop panel does per button.
    Element* shopButtons = root.query("ShopButtons");
    ASSERT_NE(shopButtons, nullptr);
    ASSERT_EQ(shopButtons->childCount(), 1u);
    // as<Button>() gives null for an element of another kind, hence the check before use.
    Button* item = shopButtons->child(0).as<Button>();
    ASSERT_NE(item, nullptr);
    EXPECT_NE(item->find<ImageElement>("Image"), nullptr);
    EXPECT_EQ(item->find<Label>("Name")->text(), "Pickaxe");
    EXPECT_EQ(item->find<Label>("MoneyLabel"), nullptr);  // only below the element asked
}

TEST_F(UiDocumentTest, ReferenceFrameScalesToTheScreenFromTheBottomLeft) {
    struct Case {
        Vec2 screen;
        float scale;
        float frameHeight;  // units
    };
    // The scale is the width over 360 units here: 1080 / 360 = 3 and 450 / 360 = 1.25. The height
    // follows from it, so 2340 / 3 gives a taller frame of 780 units.
    for (Case c : {Case{{1080, 1920}, 3.0f, 640.0f}, Case{{450, 800}, 1.25f, 640.0f},
                   Case{{1080, 2340}, 3.0f, 780.0f}}) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
        // Takes effect on the rectangles only with the next frame.
        engine_->setScreenSize(c.screen);
        frame();
        EXPECT_FLOAT_EQ(engine_->scene().service<UIScreen>().layout().scale(), c.scale);
        Element& root = hud_->root();
        // The root fills the whole screen. On the tall one the label's top edge is therefore at
        // 780 - 10 = 770 and not at 630.
        expectUnits(root, c.scale, {0, 0}, {360, c.frameHeight});
        // right 10, top 10: anchored to the real top-right corner.
        expectUnits(*root.query("MoneyLabel"), c.scale, {250, c.frameHeight - 50}, {350, c.frameHeight - 10});
        // left 180, bottom 140 name the ring's centre (pivot 0.5 0.5); the knob sits on it.
        expectUnits(*root.query("JoystickEdge"), c.scale, {140, 100}, {220, 180});
        // The knob is 30 units wide and high, so around the centre (180, 140) it reaches from 165
        // to 195 and from 125 to 155.
        expectUnits(*root.query("JoystickCenter"), c.scale, {165, 125}, {195, 155});

        // Overlay items carry no element name, so the money label is recognised by its text.
        const OverlayItem* money = nullptr;
        for (const auto& item : overlay())
            if (item.text == "0")
                money = &item;
        ASSERT_NE(money, nullptr);
        EXPECT_FLOAT_EQ(money->fontSize, 20.0f * c.scale);
        EXPECT_FLOAT_EQ(money->max.x, 350.0f * c.scale);
    }
}

TEST_F(UiDocumentTest, KnobOffsetsCountFromTheRingCentre) {
    Element& knob = *hud_->root().query("JoystickCenter");
    knob.setLeft(36.0f);
    knob.setBottom(-18.0f);
    // Moves the ring's centre to (60, 140). The knob's own offsets then put its centre at (96,
    // 122), although the knob was set before the ring.
    hud_->root().query("JoystickEdge")->setLeft(60.0f);
    frame();
    expectUnits(knob, 3.0f, {60 + 36 - 15, 140 - 18 - 15}, {60 + 36 + 15, 140 - 18 + 15});
}

TEST_F(UiDocumentTest, HiddenKeepsItsPlaceDisplayNoneLeavesTheLayout) {
    frame();
    // 60 + 20 + 60 + 20 + 20 units centred in 640: the column starts 230 below the top.
    expectUnits(*hud_->root().query("PlayButton"), 3.0f, {80, 350}, {280, 410});
    // Counting down from the top at 410: Play takes 60 and the gap 20, so Retry spans 330 to 270
    // and, after another gap, Hint spans 250 to 230.
    expectUnits(*hud_->root().query("RetryButton"), 3.0f, {100, 270}, {260, 330});
    expectUnits(*hud_->root().query("Hint"), 3.0f, {130, 230}, {230, 250});
    EXPECT_EQ(overlayCount("Retry"), 1);

    button("RetryButton").setVisible(false);
    frame();
    // Hint has not moved, so the invisible button still takes up its room although nothing of it
    // is drawn.
    expectUnits(*hud_->root().query("Hint"), 3.0f, {130, 230}, {230, 250});
    EXPECT_EQ(overlayCount("Retry"), 0);
    EXPECT_FALSE(button("RetryButton").shownOnScreen());

    button("RetryButton").setVisible(true);
    button("RetryButton").setDisplay(Display::None);
    frame();
    // Without Retry: 60 + 20 + 20 centred; Play and Hint close up.
    expectUnits(*hud_->root().query("PlayButton"), 3.0f, {80, 310}, {280, 370});
    // The column is now 100 units high and starts 270 below the top, which puts Play at 370 to 310
    // and Hint at 290 to 270. The gap beside Retry has gone with it.
    expectUnits(*hud_->root().query("Hint"), 3.0f, {130, 270}, {230, 290});
    EXPECT_EQ(overlayCount("Retry"), 0);
    EXPECT_FALSE(button("RetryButton").laidOut());

    // A hidden parent hides what is below it, even when that is set visible.
    hud_->root().query("Menu")->setVisible(false);
    frame();
    EXPECT_EQ(overlayCount("Play"), 0);
    EXPECT_EQ(overlayCount("Drag to walk"), 0);
}

TEST_F(UiDocumentTest, OpacityMultipliesDownTheTreeAndDrawsInTreeOrder) {
    hud_->root().query("Menu")->setOpacity(0.5f);
    button("PlayButton").setOpacity(0.5f);
    frame();
    std::vector<std::string> order;
    for (const auto& item : overlay()) {
        if (item.text == "Play") {
            // Half from the menu times half from the button itself.
            EXPECT_FLOAT_EQ(item.color.a, 0.25f);
        }
        if (item.text == "Drag to walk") {
            // The hint has only the menu's half.
            EXPECT_FLOAT_EQ(item.color.a, 0.5f);
        }
        if (item.image == "textures/ui/knob.png") {
            EXPECT_NEAR(item.color.a, 128.0f / 255.0f, 1e-6f);  // its tint
            order.push_back("knob");
        }
        if (item.image == "textures/ui/ring.png")
            order.push_back("ring");
        // Collected in the order of the overlay, which the comparison below checks.
        if (item.text == "Play" || item.text == "Retry")
            order.push_back(item.text);
        // The button's background has neither text nor image, so it is picked out by its full
        // blue.
        if (item.kind == OverlayItem::Kind::Rect && item.image.empty() && item.color.b == 1.0f) {
            EXPECT_FLOAT_EQ(item.cornerRadius, 36.0f);  // 12 units at 3 pixels per unit
            order.push_back("play background");
        }
    }
    // The knob goes over the ring, a button's background comes before its own text, and siblings
    // follow their order in the tree.
    EXPECT_EQ(order, (std::vector<std::string>{"ring", "knob", "play background", "Play", "Retry"}));

    hud_->root().query("Menu")->setOpacity(0.0f);
    frame();
    // At zero opacity the item is left out of the overlay altogether and not added as transparent.
    EXPECT_EQ(overlayCount("Play"), 0);
}

TEST_F(UiDocumentTest, PressAndReleaseOnTheSameShownButtonClicksOnce) {
    button("PlayButton").onClick(Callback<>::bind(&listener("play"), &Clicks::clicked));
    button("RetryButton").onClick(Callback<>::bind(&listener("retry"), &Clicks::clicked));
    frame();
    Vec2 play = centerOf("PlayButton");
    Vec2 retry = centerOf("RetryButton");
    // In pixels on the 1080 x 1920 screen: about 1.7 units from the left edge, while the buttons
    // begin at 80 and 100.
    Vec2 nowhere(5.0f, 1900.0f);

    struct Case {
        const char* what;
        // One function per frame. An empty one feeds nothing, so a finger or button that is down
        // simply stays down.
        std::vector<std::function<void(Input&)>> frames;
        std::vector<std::string> clicks;
    };
    std::vector<Case> cases = {
        {"mouse press and release in one frame", {mouse(true, true, play)}, {"play"}},
        {"mouse release frames later",
         {mouse(true, false, play), mouse(false, false, play), mouse(false, true, play), {}},
         {"play"}},
        {"finger down, held, up",
         {touch(TouchPhase::Began, retry), {}, touch(TouchPhase::Ended, retry)},
         {"retry"}},
        {"press on one, release on another",
         {touch(TouchPhase::Began, play), touch(TouchPhase::Ended, retry)},
         {}},
        {"press on a button, release off it", {mouse(true, false, retry), mouse(false, true, nowhere)}, {}},
        {"press off, release on a button", {mouse(true, false, nowhere), mouse(false, true, play)}, {}},
        {"cancelled touch", {touch(TouchPhase::Began, play), touch(TouchPhase::Canceled, play)}, {}},
        {"a finger that also drives the mouse clicks once",
         {[&](Input& in) {
              touch(TouchPhase::Began, play, 0)(in);
              // Ties the mouse to finger 0, so the touch and the mouse press below count as one
              // and not as two clicks.
              in.mouseFinger = 0;
              mouse(true, false, play)(in);
          },
          [&](Input& in) {
              touch(TouchPhase::Ended, play, 0)(in);
              mouse(false, true, play)(in);
          }},
         {"play"}},
        {"two fingers on two buttons",
         {[&](Input& in) {
              touch(TouchPhase::Began, play, 1)(in);
              touch(TouchPhase::Began, retry, 2)(in);
          },
          [&](Input& in) {
              // The finger on Retry is reported first, so its click comes first, although Play was
              // pressed first.
              touch(TouchPhase::Ended, retry, 2)(in);
              touch(TouchPhase::Ended, play, 1)(in);
          }},
         {"retry", "play"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The handlers are registered once for the whole table; only the log starts afresh.
        clicked_.clear();
        for (const auto& feed : c.frames)
            frame(feed);
        frame();  // the touches of the case end
        EXPECT_EQ(clicked_, c.clicks);
    }
}

TEST_F(UiDocumentTest, HiddenOrUndisplayedButtonsTakeNoClicks) {
    button("PlayButton").onClick(Callback<>::bind(&listener("play"), &Clicks::clicked));
    frame();
    Vec2 play = centerOf("PlayButton");

    for (bool hide : {true, false}) {
        SCOPED_TRACE(hide ? "hidden" : "display none");
        clicked_.clear();
        if (hide)
            button("PlayButton").setVisible(false);
        else
            button("PlayButton").setDisplay(Display::None);
        // Aims at the place where the button was last laid out.
        frame(mouse(true, true, play));
        EXPECT_TRUE(clicked_.empty());
        // A click by name obeys the same rule as a pointer: it returns false and calls no handler
        // while the button is not shown.
        EXPECT_FALSE(engine_->scene().service<UIScreen>().click("PlayButton"));

        // Hidden between the press and the release: still no click.
        button("PlayButton").setVisible(true);
        button("PlayButton").setDisplay(Display::Flex);
        // This press lands on the shown button, so the refusal has to come from the check at the
        // release.
        frame(mouse(true, false, play));
        if (hide)
            button("PlayButton").setVisible(false);
        else
            button("PlayButton").setDisplay(Display::None);
        frame(mouse(false, true, play));
        EXPECT_TRUE(clicked_.empty());
        button("PlayButton").setVisible(true);
        button("PlayButton").setDisplay(Display::Flex);
        // Lays the button out again, so that the next round finds it at the same place.
        frame();
    }
    EXPECT_TRUE(engine_->scene().service<UIScreen>().click("PlayButton"));
    EXPECT_EQ(clicked_, std::vector<std::string>{"play"});
}

TEST_F(UiDocumentTest, HandlersRunInOrderAndARemovedOwnerIsNeverCalled) {
    Clicks& first = listener("first");
    Clicks& gone = listener("gone");
    button("PlayButton").onClick(Callback<>::bind(&first, &Clicks::clicked));
    button("PlayButton").onClick(Callback<>::bind(&gone, &Clicks::clicked));
    button("PlayButton").onClick(Callback<>::bind(&first, &Clicks::second));
    // The removed owner stands between two live handlers: skipping it must not stop the one after
    // it.
    engine_->scene().removeNow(gone.node());
    frame();
    frame(mouse(true, true, centerOf("PlayButton")));
    EXPECT_EQ(clicked_, (std::vector<std::string>{"first", "first#2"}));

    // The handler is found by owner and operation, so a newly made callback matches the one
    // registered, and the other operation of the same owner stays.
    button("PlayButton").offClick(Callback<>::bind(&first, &Clicks::clicked));
    clicked_.clear();
    button("PlayButton").click();
    EXPECT_EQ(clicked_, std::vector<std::string>{"first#2"});
}

TEST_F(UiDocumentTest, HigherSortOrderDrawsOverAndTakesThePress) {
    UIDocument& top = open("hud.xml", 5, "Popup");
    // Both documents come from the same file and cover each other exactly. The new text tells
    // their buttons apart in the overlay.
    top.root().find<Button>("PlayButton")->setText("Popup play");
    top.root().find<Button>("PlayButton")->onClick(Callback<>::bind(&listener("popup"), &Clicks::clicked));
    button("PlayButton").onClick(Callback<>::bind(&listener("hud"), &Clicks::clicked));
    frame();
    // Indices into the overlay. Later items are drawn over earlier ones, so the popup needs the
    // larger index.
    int hudAt = -1;
    int popupAt = -1;
    for (size_t i = 0; i < overlay().size(); ++i) {
        if (overlay()[i].text == "Play")
            hudAt = static_cast<int>(i);
        if (overlay()[i].text == "Popup play")
            popupAt = static_cast<int>(i);
    }
    EXPECT_LT(hudAt, popupAt);
    frame(mouse(true, true, centerOf("PlayButton")));
    EXPECT_EQ(clicked_, std::vector<std::string>{"popup"});

    // An inactive document neither draws nor takes presses.
    clicked_.clear();
    top.node().setActive(false);
    frame(mouse(true, true, centerOf("PlayButton")));
    EXPECT_EQ(clicked_, std::vector<std::string>{"hud"});
    EXPECT_EQ(overlayCount("Popup play"), 0);
}

// Documents of one sort order keep the order they were opened in; a higher one opened between them
// still goes over both.
TEST_F(UiDocumentTest, TheTopmostDocumentTakesThePressAndEqualOrdersKeepTheirOpeningOrder) {
    struct Case {
        const char* what;
        std::vector<int> orders;  // of documents opened after the hud (order 0)
        std::string pressed;
    };
    // Among equal orders the document opened first takes the press: in {4, 2, 4} doc0 and doc2 tie
    // and doc0 wins, just as the hud wins over a later document of order 0.
    const std::vector<Case> cases = {
        {"an equal order after the hud", {0}, "hud"},
        {"a higher order between equal ones", {0, 3, 0}, "doc1"},
        {"the highest last", {2, 1, 4}, "doc2"},
        {"the highest first", {4, 2, 4}, "doc0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clicked_.clear();
        std::vector<UIDocument*> opened;
        for (size_t i = 0; i < c.orders.size(); ++i) {
            // The label carries the index into orders, which is how a case names the expected
            // winner.
            const std::string label = "doc" + std::to_string(i);
            UIDocument& document = open("hud.xml", c.orders[i], label);
            document.root()
                .find<Button>("PlayButton")
                ->onClick(Callback<>::bind(&listener(label), &Clicks::clicked));
            opened.push_back(&document);
        }
        // The hud's button gains one more handler in each round and keeps the earlier ones. The
        // case in which the hud is pressed therefore comes first, when a press logs "hud" once.
        button("PlayButton").onClick(Callback<>::bind(&listener("hud"), &Clicks::clicked));
        frame();
        frame(mouse(true, true, centerOf("PlayButton")));
        EXPECT_EQ(clicked_, std::vector<std::string>{c.pressed});
        // Switched off so that they take no press in the next round.
        for (UIDocument* document : opened)
            document->node().setActive(false);
    }
}

TEST_F(UiDocumentTest, OffsetsOpacityAndTextColourTween) {
    Tweens& tweens = engine_->scene().service<Tweens>();
    Element& edge = *hud_->root().query("JoystickEdge");
    Label& money = *hud_->root().find<Label>("MoneyLabel");
    Clicks& owner = listener("owner");
    UITween::left(tweens, owner, edge, 240.0f, 0.5f).ease(Ease::Linear);
    UITween::opacity(tweens, owner, edge, 0.0f, 0.5f).ease(Ease::Linear);
    // Set before the tween is made, so that green runs from 0 to 1 and is easy to check half way.
    money.setTextColor({1.0f, 0.0f, 0.0f, 1.0f});
    UITween::textColor(tweens, owner, money, Vec4(1.0f), 0.5f).ease(Ease::Linear);
    for (int i = 0; i < 15; ++i)
        frame();
    // 15 frames of 1/60 s are half of 0.5 s, so left is half way from 180 to 240. One frame is 2
    // units or 0.033 of the range, and the tolerances allow for being one frame off.
    EXPECT_NEAR(edge.left(), 210.0f, 2.5f);
    EXPECT_NEAR(edge.opacity(), 0.5f, 0.04f);
    EXPECT_NEAR(money.textColor().g, 0.5f, 0.04f);
    // What is drawn is this frame's tween value, not last frame's.
    EXPECT_NEAR(edge.screenRect().min.x / 3.0f, edge.left() - 40.0f, 1e-3f);
    // 35 frames in all, more than the 30 the tweens last, so they have to stop exactly on their
    // end values.
    for (int i = 0; i < 20; ++i)
        frame();
    EXPECT_FLOAT_EQ(edge.left(), 240.0f);
    EXPECT_EQ(money.textColor(), Vec4(1.0f));
}

// The screen lays out only trees that changed, so every style that places elements must count as a
// change, wherever in the tree it is made.
TEST_F(UiDocumentTest, EveryPlacingChangeIsLaidOutOnTheNextFrame) {
    struct Case {
        const char* what;
        std::function<void(Element&)> change;
        const char* moved;  // an element whose box the change moves
    };
    // Several rows watch another element than the one they change: the knob follows the ring, and
    // Play shifts when something else in the centred column grows or goes.
    const Case cases[] = {
        {"offset", [](Element& r) { r.query("JoystickEdge")->setLeft(60.0f); }, "JoystickCenter"},
        {"offset cleared", [](Element& r) { r.query("MoneyLabel")->clearOffset(Edge::Top); }, "MoneyLabel"},
        {"width", [](Element& r) { r.query("PlayButton")->setWidth(100.0f); }, "PlayButton"},
        {"height", [](Element& r) { r.query("RetryButton")->setHeight(Length::percent(20.0f)); },
         "PlayButton"},
        {"pivot", [](Element& r) { r.query("JoystickCenter")->setPivot(Vec2(0.0f)); }, "JoystickCenter"},
        {"display", [](Element& r) { r.query("RetryButton")->setDisplay(Display::None); }, "PlayButton"},
        {"direction", [](Element& r) { r.query("Menu")->setFlexDirection(FlexDirection::Row); },
         "PlayButton"},
        {"justify", [](Element& r) { r.query("Menu")->setJustifyContent(Justify::Start); }, "PlayButton"},
        {"align", [](Element& r) { r.query("Menu")->setAlignItems(Align::Start); }, "PlayButton"},
        {"gap", [](Element& r) { r.query("Menu")->setGap(0.0f); }, "PlayButton"},
        {"child added",
         [](Element& r) {
             auto extra = std::make_unique<Label>();
             // With its gap of 20 the new child makes the centred column 120 units longer, which
             // lifts Play by 60. The box has to move for the change to be seen.
             extra->setHeight(100.0f);
             r.query("Menu")->add(std::move(extra));
         },
         "PlayButton"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new document for each row, so that changes do not add up.
        UIDocument& document = open("hud.xml", 0, c.what);
        frame();
        const Element& moved = *document.root().query(c.moved);
        // A copy, because moved refers to the live element, whose rectangle the next frame
        // rewrites.
        ScreenRect before = moved.screenRect();
        c.change(document.root());
        frame();
        // Only the lower left corner is compared, so a row must move that corner: halving Play's
        // width shifts its left edge from 80 to 130.
        EXPECT_NE(moved.screenRect().min, before.min);
    }
}

TEST_F(UiDocumentTest, ADocumentShownAfterAResizeIsLaidOutForTheNewSize) {
    frame();
    hud_->node().setActive(false);
    // The document is inactive at this point, so it is not told of the new size by a layout of its
    // own and has to catch up when it is shown.
    engine_->setScreenSize({450, 800});
    frame();
    hud_->node().setActive(true);
    frame();
    expectUnits(*hud_->root().query("MoneyLabel"), 1.25f, {250, 590}, {350, 630});
}

TEST(UiLayout, FlexPlacesChildrenWithoutOffsets) {
    struct Case {
        const char* what;
        const char* container;  // style of a 300 x 200 box at the origin holding A (w 100, h 40) and B
        const char* b;          // style of B
        // Corners in units, with y counted upwards, so the first child of a column ends at the top
        // edge, 200.
        Vec2 aMin, aMax, bMin, bMax;
    };
    // In the centred row 100 + 20 + 60 units leave 120 of 300 free, so A starts at 60 and B at
    // 180. The unsized child gets 200 - 40 - 10 = 150 units of height.
    const Case cases[] = {
        {"column, start, stretched", "", "height: 60", {0, 160}, {100, 200}, {0, 100}, {300, 160}},
        {"column centred both ways",
         "justify-content: center; align-items: center",
         "width: 50; height: 60",
         {100, 110},
         {200, 150},
         {125, 50},
         {175, 110}},
        {"row centred with a gap",
         "flex-direction: row; justify-content: center; align-items: center; gap: 20",
         "width: 60; height: 80",
         {60, 80},
         {160, 120},
         {180, 60},
         {240, 140}},
        {"row at the end, aligned to the bottom",
         "flex-direction: row; justify-content: flex-end; align-items: flex-end",
         "width: 60; height: 80",
         {140, 0},
         {240, 40},
         {240, 0},
         {300, 80}},
        {"space between",
         "justify-content: space-between",
         "height: 60",
         {0, 160},
         {100, 200},
         {0, 0},
         {300, 60}},
        {"unsized child takes the room left", "gap: 10", "", {0, 160}, {100, 200}, {0, 0}, {300, 150}},
        {"percent sizes",
         "flex-direction: row",
         "width: 50%; height: 25%",
         {0, 160},
         {100, 200},
         {100, 150},
         {250, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The row's style is appended to the fixed one, so a case states only what differs from a
        // plain column.
        std::string markup =
            std::string("<UI><Element name=\"Box\" style=\"left: 0; bottom: 0; width: 300; height: 200; ") +
            c.container + "\"><Element name=\"A\" style=\"width: 100; height: 40\"/>" +
            "<Element name=\"B\" style=\"" + c.b + "\"/></Element></UI>";
        auto root = UIMarkup::parse(markup, "inline.xml");
        // A screen of the reference size makes the scale 1, so pixels and units are the same and
        // no engine is needed.
        UILayout layout({360, 640});
        layout.apply(*root);
        expectUnits(*root->query("A"), 1.0f, c.aMin, c.aMax);
        expectUnits(*root->query("B"), 1.0f, c.bMin, c.bMax);
    }
}

TEST(UiMarkup, MalformedMarkupIsRefusedWithFileAndLine) {
    struct Case {
        const char* markup;
        const char* message;
    };
    const Case cases[] = {
        {"<UI>\n  <Label name=\"A\"\n</UI>", "bad.xml:3: "},
        {"<Screen/>", "bad.xml:1: the top element must be <UI>"},
        {"<UI>\n  <Panel name=\"A\"/>\n</UI>", "bad.xml:2: unknown element <Panel>"},
        {"<UI>\n\n  <Label style=\"colr: red\"/>\n</UI>", "bad.xml:3: unknown style property \"colr\""},
        {"<UI>\n  <Label style=\"color: #12345\"/>\n</UI>", "bad.xml:2: color: expected a colour"},
        {"<UI>\n  <Label style=\"left: ten\"/>\n</UI>", "bad.xml:2: left: expected a number, got \"ten\""},
        {"<UI>\n  <Label style=\"display: hidden\"/>\n</UI>", "bad.xml:2: display: expected flex | none"},
        {"<UI>\n  <Element style=\"font-size: 12\"/>\n</UI>",
         "bad.xml:2: font-size: applies to labels and buttons only"},
        {"<UI>\n  <Element text=\"Hi\"/>\n</UI>", "bad.xml:2: <Element> has no attribute \"text\""},
        {"<UI>\n  <Label>Hi</Label>\n</UI>", "bad.xml:2: text belongs in a \"text\" attribute"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markup);
        // Caught by hand, because EXPECT_THROW would check the type but not the text.
        try {
            UIMarkup::parse(c.markup, "bad.xml");
            ADD_FAILURE() << "accepted";
        } catch (const ContentError& e) {
            // rfind() with position 0 looks only at the start, so this demands that the message
            // begins with the expected text; what follows may differ.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
}

TEST_F(UiDocumentTest, ABrokenDocumentFileFailsItsSceneWithFileAndLine) {
    try {
        // The parse error leaves open() itself, through adding the node, and does not wait for a
        // frame.
        open("broken.xml");
        ADD_FAILURE() << "accepted";
    } catch (const ContentError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("broken.xml:4: ", 0), 0u) << e.what();
    }
    // A file that does not exist is reported with the same type of exception as a malformed one.
    EXPECT_THROW(open("missing.xml"), ContentError);
}

}  // namespace
}  // namespace eng
