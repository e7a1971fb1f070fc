/*
 * Answers each CreateDrill order from the hub by instantiating the drill template at the order's
 * position, with its up axis turned onto the order's, and passing the order to the new Drill. A
 * missing template, or one without a Drill, throws std::logic_error.
 */
#include "mining/DrillManager.h"

#include <stdexcept>

#include "core/Hub.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "mining/Drill.h"

namespace game {

void DrillManager::describe(eng::Fields& f) {
    f.field("drillTemplate", drillTemplate);
}

void DrillManager::start() {
    Hub::on(HubEvent::CreateDrill, HubCallback::bind(this, &DrillManager::onCreateDrill));
}

void DrillManager::onCreateDrill(const std::any& payload) {
    CreateDrill(Hub::payloadOf<DrillOrder>(HubEvent::CreateDrill, payload));
}

Drill& DrillManager::CreateDrill(const DrillOrder& order) {
    if (!drillTemplate)
        throw std::logic_error("DrillManager: no drill template is set");
    eng::Quat standing = eng::fromToRotation(eng::kUp, order.up);
    auto drillNode = scene().instantiate(drillTemplate, order.position, standing);
    Drill* drill = drillNode->getComponent<Drill>();
    if (!drill)
        throw std::logic_error("DrillManager: the drill template " + drillTemplate.name() +
                               " carries no Drill");
    // Init schedules the drill's own removal, so the returned reference must not be kept beyond
    // the drilling time.
    drill->Init(order);
    return *drill;
}

}  // namespace game
