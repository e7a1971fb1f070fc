#pragma once
// Emits hub events at set times of game time, so a showcase scene can walk the HUD through a level (coins,
// a refused purchase, a win or a failure) without a planet to play. The times count from the component's
// start; each event is emitted once, in the first frame after its time.
//
//   { "type": "HubEventScript", "events": [
//       { "time": 0.5, "event": "MoneyUpdate", "number": 1400 },
//       { "time": 2.0, "event": "CoreExplosionBegin" } ] }

#include <string>
#include <vector>

#include "core/HubEvent.h"
#include "engine/scene/Component.h"

namespace game {

struct ScriptedHubEvent {
    float time = 0.0f;
    std::string event;  // a HubEvent's name
    int number = 0;     // the payload of events that carry an integer (MoneyUpdate)

    void describe(eng::Fields& f) {
        f.field("time", time);
        f.field("event", event);
        f.field("number", number);
    }
};

class HubEventScript : public eng::ComponentOf<HubEventScript> {
  public:
    static constexpr const char* kTypeName = "HubEventScript";

    std::vector<ScriptedHubEvent> events;

    void describe(eng::Fields& f) override { f.field("events", events); }
    // Throws ContentError for an event name that the hub does not know.
    void start() override;

  private:
    static HubEvent eventNamed(const std::string& name);
};

}  // namespace game
