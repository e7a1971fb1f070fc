#pragma once
// The event hub: a process-wide table from each HubEvent to an ordered list of callbacks. Components
// that do not own each other talk through it. Every load of the main scene creates a Hub component,
// which throws the old table away, so a reloaded scene only hears its own listeners.

#include <any>
#include <array>
#include <memory>
#include <optional>
#include <typeinfo>
#include <vector>

#include "core/GameState.h"
#include "core/HubEvent.h"
#include "core/HubPayloadError.h"
#include "core/StateMachine.h"
#include "engine/scene/Callback.h"
#include "engine/scene/Component.h"

namespace game {

// A listener: an owner and one of its operations, taking the untyped payload.
using HubCallback = eng::Callback<const std::any&>;

class Hub : public eng::ComponentOf<Hub> {
  public:
    static constexpr const char* kTypeName = "Hub";

    // Appends `callback` to the event's list; the same callback may be registered more than once.
    static void on(HubEvent e, HubCallback callback);
    // Calls the event's callbacks in registration order. A callback that throws ends the emission and
    // the exception reaches the caller.
    static void emit(HubEvent e, const std::any& payload = {});
    // Removes the first callback equal to `action` (same owner and operation); nothing when there is none.
    static void off(HubEvent e, const HubCallback& action);
    // Forgets the game state. Shaped like a hub callback, but the hub calls it directly.
    static void Clean(const std::any& o);

    // A listener's payload as the type its event carries. Throws HubPayloadError, naming the event, the
    // expected and the given type, for a payload of any other type (or none).
    template <class T>
    static const T& payloadOf(HubEvent e, const std::any& payload) {
        if (const T* value = std::any_cast<T>(&payload))
            return *value;
        refusePayload(e, typeid(T), payload);
    }

    static size_t listenerCount(HubEvent e);

    // None until the game flow controller creates it.
    static std::optional<StateMachine<GameState>> gameState;

    void created() override;

  private:
    struct Listeners {
        std::vector<HubCallback> callbacks;
        int emitting = 0;  // depth of emissions walking this list
    };
    using Table = std::array<Listeners, kHubEventCount>;

    static Listeners& listenersOf(Table& table, HubEvent e);
    static void refuseChangeWhileEmitting(HubEvent e, const Listeners& listeners);
    [[noreturn]] static void refusePayload(HubEvent e, const std::type_info& expected, const std::any& given);

    // Shared so that an emission in progress keeps walking its table even if a new hub replaces it.
    static std::shared_ptr<Table> callbacks;
};

}  // namespace game
