#include "core/Hub.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/scene/TypeName.h"

namespace game {

std::optional<StateMachine<GameState>> Hub::gameState;
std::shared_ptr<Hub::Table> Hub::callbacks = std::make_shared<Hub::Table>();

void Hub::created() {
    Clean({});
    callbacks = std::make_shared<Table>();
}

void Hub::Clean(const std::any&) {
    gameState.reset();
}

Hub::Listeners& Hub::listenersOf(Table& table, HubEvent e) {
    // A cast can give the enum a number such as 17, which would index past the lists 0 to 16.
    int index = static_cast<int>(e);
    if (index < 0 || index >= kHubEventCount)
        throw std::out_of_range("Hub: no such event " + std::to_string(index));
    return table[static_cast<size_t>(index)];
}

// A list that changes under its own emission would skip or repeat listeners (or walk freed memory), so
// such a change is a programming error and is refused loudly.
void Hub::refuseChangeWhileEmitting(HubEvent e, const Listeners& listeners) {
    if (listeners.emitting > 0)
        throw std::logic_error(std::string("Hub: the listeners of ") + hubEventName(e) +
                               " changed while it was being emitted");
}

void Hub::refusePayload(HubEvent e, const std::type_info& expected, const std::any& given) {
#ifdef _LIBCPP_NO_RTTI
    // The browser build's std::any keeps no type information to name.
    std::string givenType = given.has_value() ? "another type" : "none";
#else
    std::string givenType = given.has_value() ? eng::readableTypeName(given.type()) : "none";
#endif
    throw HubPayloadError(std::string("Hub: ") + hubEventName(e) + " expects a payload of type " +
                          eng::readableTypeName(expected) + ", but was given " + givenType);
}

void Hub::on(HubEvent e, HubCallback callback) {
    Listeners& listeners = listenersOf(*callbacks, e);
    refuseChangeWhileEmitting(e, listeners);
    listeners.callbacks.push_back(std::move(callback));
}

// Removing what is not there changes nothing, so it is a no-op even while the event is being emitted.
void Hub::off(HubEvent e, const HubCallback& action) {
    Listeners& listeners = listenersOf(*callbacks, e);
    auto found = std::find(listeners.callbacks.begin(), listeners.callbacks.end(), action);
    if (found == listeners.callbacks.end())
        return;
    refuseChangeWhileEmitting(e, listeners);
    listeners.callbacks.erase(found);
}

void Hub::emit(HubEvent e, const std::any& payload) {
    std::shared_ptr<Table> table = callbacks;
    Listeners& listeners = listenersOf(*table, e);
    // The destructor lowers the count even when a callback throws; otherwise the list would stay
    // locked. A count, not a flag, lets a listener emit the same event again: the depth goes 1, 2,
    // 1, 0.
    struct EmittingGuard {
        Listeners& listeners;
        explicit EmittingGuard(Listeners& l) : listeners(l) { ++listeners.emitting; }
        ~EmittingGuard() { --listeners.emitting; }
    } guard(listeners);
    for (const HubCallback& callback : listeners.callbacks)
        callback(payload);
}

size_t Hub::listenerCount(HubEvent e) {
    return listenersOf(*callbacks, e).callbacks.size();
}

}  // namespace game
