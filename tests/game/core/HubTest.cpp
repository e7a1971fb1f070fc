/*
 * Checks the event hub: how listeners are registered, called, removed and forgotten, and how
 * payloads of the wrong type are reported. Listener components add their label to a list shared
 * through the fixture, so one vector shows who was called and in what order. The hub's lists are
 * static and are emptied when a new Hub component is made, which gives each fixture test a clean
 * start. The closing tests cover the names of events and store keys, and the state machine's
 * change callback.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <utility>

#include "TestEngine.h"
#include "core/DataType.h"
#include "core/Hub.h"
#include "core/HubEvent.h"
#include "mining/DynamiteOrder.h"

namespace game {
namespace {

// One component with several operations to bind, each showing another way a listener can behave
// during an emission. The heard pointer must be set before an operation that writes to it runs;
// HubTest::listener does that.
class Listener : public eng::ComponentOf<Listener> {
  public:
    static constexpr const char* kTypeName = "Listener";
    std::vector<std::string>* heard = nullptr;
    std::string label;

    void hear(const std::any& payload) {
        std::string entry = label;
        // The pointer form of any_cast gives null instead of throwing when the payload is no
        // std::string, so the entry is then the bare label: "b:pick2" with text, "b" without.
        if (auto* text = std::any_cast<std::string>(&payload))
            entry += ":" + *text;
        heard->push_back(entry);
    }
    void fail(const std::any&) { throw std::runtime_error("listener failed"); }
    // Registers for another event while the hub is calling it.
    void registerForStartLevel(const std::any&) {
        heard->push_back(label + ":registering");
        Hub::on(HubEvent::StartLevel, callback());
    }
    // Takes out this listener's hear binding, not the removeItself binding that is running. It
    // therefore changes the list only if callback() was registered for Buy.
    void removeItself(const std::any&) { Hub::off(HubEvent::Buy, callback()); }
    void removeWhatIsNotThere(const std::any&) {
        Hub::off(HubEvent::Buy, HubCallback::bind(this, &Listener::fail));
    }

    // Makes a new binding on each call. Hub::off still finds the registered one, because bindings
    // compare by owner and operation.
    HubCallback callback() { return HubCallback::bind(this, &Listener::hear); }
};

class HubTest : public ::testing::Test {
  protected:
    // The Hub component has to exist before a test registers listeners, since making one empties
    // the lists.
    HubTest() {
        auto hub = t.scene().createNode("Hub");
        hub->addComponent<Hub>();
    }
    // The scene keeps the node, so the returned reference stays valid until the node is removed or
    // the scene is reset.
    Listener& listener(const std::string& label) {
        auto node = t.scene().createNode(label);
        auto& l = node->addComponent<Listener>();
        l.heard = &heard;
        l.label = label;
        return l;
    }

    eng::TestEngine t;
    std::vector<std::string> heard;
};

TEST_F(HubTest, EmitCallsListenersInRegistrationOrderWithThePayload) {
    auto& a = listener("a");
    auto& b = listener("b");
    // An event with no listeners is emitted without effect.
    Hub::emit(HubEvent::EquipPickaxe, std::string("nobody listens"));
    // b registers before a although a was created first, so the expected order can only come from
    // registration.
    Hub::on(HubEvent::EquipPickaxe, b.callback());
    Hub::on(HubEvent::EquipPickaxe, a.callback());
    Hub::emit(HubEvent::EquipPickaxe, std::string("pick2"));
    Hub::emit(HubEvent::Buy, std::string("other event"));
    EXPECT_EQ(heard, (std::vector<std::string>{"b:pick2", "a:pick2"}));
}

TEST_F(HubTest, DuplicatesAreCalledTwiceAndOffRemovesOnlyTheFirstEqualCallback) {
    auto& a = listener("a");
    auto& b = listener("b");
    Hub::on(HubEvent::Buy, a.callback());
    Hub::on(HubEvent::Buy, b.callback());
    Hub::on(HubEvent::Buy, a.callback());
    Hub::emit(HubEvent::Buy);
    EXPECT_EQ(heard, (std::vector<std::string>{"a", "b", "a"}));

    heard.clear();
    Hub::off(HubEvent::Buy,
             HubCallback::bind(&a, &Listener::hear));  // made anew: equal by owner and operation
    Hub::emit(HubEvent::Buy);
    EXPECT_EQ(heard, (std::vector<std::string>{"b", "a"}));

    heard.clear();
    auto& stranger = listener("stranger");
    // Three removals that each miss in one respect: another owner, another operation, another
    // event. The list for Buy must stay as it was.
    Hub::off(HubEvent::Buy, stranger.callback());
    Hub::off(HubEvent::Buy, HubCallback::bind(&a, &Listener::fail));
    Hub::off(HubEvent::StartLevel, a.callback());
    Hub::emit(HubEvent::Buy);
    EXPECT_EQ(heard, (std::vector<std::string>{"b", "a"}));
}

TEST_F(HubTest, AListenerMayRegisterForAnotherEventWhileBeingCalled) {
    auto& a = listener("a");
    Hub::on(HubEvent::Buy, HubCallback::bind(&a, &Listener::registerForStartLevel));
    Hub::emit(HubEvent::Buy);
    EXPECT_EQ(heard, (std::vector<std::string>{"a:registering"}));
    Hub::emit(HubEvent::StartLevel);
    EXPECT_EQ(heard, (std::vector<std::string>{"a:registering", "a"}));
}

TEST_F(HubTest, ChangingTheListOfTheEventBeingEmittedIsRefused) {
    auto& a = listener("a");
    Hub::on(HubEvent::Buy, a.callback());
    Hub::on(HubEvent::Buy, HubCallback::bind(&a, &Listener::removeItself));
    // hear runs first, then removeItself calls off on the list being walked. The resulting
    // logic_error passes through emit to the caller, and both entries are still there.
    EXPECT_THROW(Hub::emit(HubEvent::Buy), std::logic_error);
    EXPECT_EQ(Hub::listenerCount(HubEvent::Buy), 2u);
    Hub::off(HubEvent::Buy, a.callback());  // allowed again once the emission is over
    EXPECT_EQ(Hub::listenerCount(HubEvent::Buy), 1u);

    Hub::off(HubEvent::Buy, HubCallback::bind(&a, &Listener::removeItself));
    Hub::on(HubEvent::Buy, HubCallback::bind(&a, &Listener::removeWhatIsNotThere));
    EXPECT_NO_THROW(Hub::emit(HubEvent::Buy)) << "removing what is not there changes no list";
}

TEST_F(HubTest, AFailingListenerEndsTheEmissionAndTheErrorReachesTheEmitter) {
    auto& a = listener("a");
    auto& b = listener("b");
    Hub::on(HubEvent::LevelFailed, a.callback());
    Hub::on(HubEvent::LevelFailed, HubCallback::bind(&a, &Listener::fail));
    Hub::on(HubEvent::LevelFailed, b.callback());
    // The second of three listeners throws, so b is not reached. The entry stays registered until
    // it is taken out below, after which the next emission runs through: a again, then b.
    EXPECT_THROW(Hub::emit(HubEvent::LevelFailed), std::runtime_error);
    EXPECT_EQ(heard, (std::vector<std::string>{"a"}));
    Hub::off(HubEvent::LevelFailed, HubCallback::bind(&a, &Listener::fail));
    Hub::emit(HubEvent::LevelFailed);
    EXPECT_EQ(heard, (std::vector<std::string>{"a", "a", "b"}));
}

TEST_F(HubTest, ARemovedListenerIsNeverCalled) {
    auto& a = listener("a");
    listener("b");
    Hub::on(HubEvent::StartMoving, a.callback());
    Hub::on(HubEvent::StartMoving, t.scene().find("b")->getComponent<Listener>()->callback());
    // No Hub::off is called for a. Its callback is bound to the component and must fall silent
    // once that is gone.
    t.scene().removeNow(*t.scene().find("a"));
    t.step();
    Hub::emit(HubEvent::StartMoving);
    EXPECT_EQ(heard, (std::vector<std::string>{"b"}));
}

TEST_F(HubTest, ANewHubForgetsTheOldListenersAndTheGameState) {
    auto& a = listener("a");
    Hub::on(HubEvent::ContinueClick, a.callback());
    int oldSceneCalls = 0;
    // This callback has no owning component whose removal could silence it, so a count of 0 shows
    // that the new hub really emptied the list.
    Hub::on(HubEvent::ContinueClick, HubCallback::function([&](const std::any&) { ++oldSceneCalls; }));
    // Filled in so that the reset by the new hub can be seen.
    Hub::gameState.emplace(GameState::Loading);

    t.engine().resetScene("Reloaded");
    t.scene().createNode("Hub")->addComponent<Hub>();
    EXPECT_FALSE(Hub::gameState.has_value());
    auto& fresh = listener("fresh");
    Hub::on(HubEvent::ContinueClick, fresh.callback());
    Hub::emit(HubEvent::ContinueClick);
    EXPECT_EQ(heard, (std::vector<std::string>{"fresh"}));
    EXPECT_EQ(oldSceneCalls, 0);
}

// A listener that unboxes the wrong type is told which event, which type it wanted and which it got.
TEST(HubPayload, AWrongPayloadTypeNamesTheEventTheExpectedAndTheGivenType) {
    EXPECT_EQ(Hub::payloadOf<int>(HubEvent::MoneyUpdate, std::any(250)), 250);
    EXPECT_EQ(Hub::payloadOf<std::string>(HubEvent::EquipPickaxe, std::any(std::string("pick2"))), "pick2");

    struct Case {
        std::function<void()> unbox;
        std::string message;
    };
    // The type must match exactly, with no conversion: a float is no int, an empty any counts as
    // "none", and a string literal is held as char const*, not as std::string. That is why
    // emitters wrap text in std::string.
    const Case cases[] = {
        {[] { Hub::payloadOf<int>(HubEvent::MoneyUpdate, std::any(2.5f)); },
         "Hub: MoneyUpdate expects a payload of type int, but was given float"},
        {[] { Hub::payloadOf<DynamiteOrder>(HubEvent::ThrowDynamite, std::any()); },
         "Hub: ThrowDynamite expects a payload of type game::DynamiteOrder, but was given none"},
        {[] { Hub::payloadOf<std::string>(HubEvent::EquipPickaxe, std::any("pick2")); },
         "Hub: EquipPickaxe expects a payload of type std::string, but was given char const*"},
    };
    for (const Case& c : cases) {
        try {
            c.unbox();
            // Reached when the unboxing did not throw; without it such a case would pass
            // unnoticed.
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const HubPayloadError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

// Error lines name events and store keys; a value past either end of the list gets a placeholder.
TEST(Names, EventsAndKeysAreNamedUpToTheEndOfTheirListsAndNotBeyond) {
    // Tests both edges of the list: the first and last valid index, then one step beyond each end.
    const std::pair<int, const char*> events[] = {{0, "Clean"},
                                                  {kHubEventCount - 1, "BuyNotEnoughMoney"},
                                                  {kHubEventCount, "unknown event"},
                                                  {-1, "unknown event"}};
    for (auto [index, name] : events)
        EXPECT_STREQ(hubEventName(static_cast<HubEvent>(index)), name) << index;
    const std::pair<int, const char*> keys[] = {{0, "Level"},
                                                {kDataTypeCount - 1, "UniverseLevel"},
                                                {kDataTypeCount, "unknown key"},
                                                {-1, "unknown key"}};
    for (auto [index, name] : keys)
        EXPECT_STREQ(dataTypeName(static_cast<DataType>(index)), name) << index;
}

TEST(StateMachine, SetStateCallsOnChangeEveryTimeEvenWithTheSameValue) {
    std::vector<GameState> changes;
    StateMachine<GameState> machine(GameState::Playing);
    // With OnChange empty, SetState still stores the value and calls nothing. The next call sets
    // Loading again and is reported, though the state stays the same.
    machine.SetState(GameState::Loading);  // no listener yet
    machine.OnChange = eng::Callback<GameState>::function([&](GameState s) { changes.push_back(s); });
    machine.SetState(GameState::Loading);
    machine.SetState(GameState::Loading);
    machine.SetState(GameState::Playing);
    EXPECT_EQ(changes, (std::vector<GameState>{GameState::Loading, GameState::Loading, GameState::Playing}));
    EXPECT_EQ(machine.GetState(), GameState::Playing);
}

}  // namespace
}  // namespace game
