/*
 * Turns each scripted entry into a scheduled routine that emits its hub event. Names are resolved
 * before scheduling, so an unknown one throws during start and not when its time comes.
 */
#include "ui/HubEventScript.h"

#include <any>

#include "core/Hub.h"
#include "core/Util.h"
#include "engine/scene/JsonFields.h"

namespace game {

void HubEventScript::start() {
    for (const ScriptedHubEvent& scripted : events) {
        HubEvent event = eventNamed(scripted.event);
        std::any payload;
        // Other events go out with an empty payload, whatever number their entry holds.
        if (event == HubEvent::MoneyUpdate)
            payload = scripted.number;
        startRoutine(Util::Schedule([event, payload] { Hub::emit(event, payload); }, scripted.time));
    }
}

HubEvent HubEventScript::eventNamed(const std::string& name) {
    for (int i = 0; i < kHubEventCount; ++i)
        if (name == hubEventName(static_cast<HubEvent>(i)))
            return static_cast<HubEvent>(i);
    throw eng::ContentError("HubEventScript: no hub event named \"" + name + "\"");
}

}  // namespace game
