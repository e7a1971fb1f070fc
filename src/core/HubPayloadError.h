#pragma once
// A listener was handed a payload of another type than its event carries: a wiring fault between the
// emitter and the listener, told with the event and both types.

#include <stdexcept>

namespace game {

class HubPayloadError : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

}  // namespace game
