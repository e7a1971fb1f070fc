/*
 * Turns two hub events into vibration pulses, each with its own configurable length, and passes
 * both through one check of the mute state.
 */
#include "ui/audio/HapticCues.h"

#include "core/Hub.h"
#include "engine/audio/AudioDevice.h"
#include "engine/platform/Vibration.h"
#include "engine/scene/JsonFields.h"

namespace game {

void HapticCues::describe(eng::Fields& f) {
    f.field("blastMilliseconds", blastMilliseconds);
    f.field("coreMilliseconds", coreMilliseconds);
}

void HapticCues::start() {
    Hub::on(HubEvent::DynamiteExplosion, HubCallback::bind(this, &HapticCues::OnDynamiteExplosion));
    Hub::on(HubEvent::CoreExplosionBegin, HubCallback::bind(this, &HapticCues::OnCoreExplosionBegin));
}

void HapticCues::pulse(int milliseconds) {
    // Asked at each pulse rather than kept from the start, so a change of the mute in mid-level
    // counts from the next pulse.
    if (!eng::AudioDevice::muted())
        eng::Vibration::pulse(milliseconds);
}

void HapticCues::OnDynamiteExplosion(const std::any&) {
    pulse(blastMilliseconds);
}

void HapticCues::OnCoreExplosionBegin(const std::any&) {
    pulse(coreMilliseconds);
}

}  // namespace game
