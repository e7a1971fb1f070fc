#include "mining/Ufo.h"

#include <stdexcept>

#include "core/Hub.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "mining/Dynamite.h"
#include "mining/DynamiteOrder.h"

namespace game {

void Ufo::describe(eng::Fields& f) {
    f.field("dynamiteTemplate", dynamiteTemplate);
    f.field("model", model);
}

void Ufo::start() {
    showModel(false);
    Hub::on(HubEvent::NoPlayer, HubCallback::bind(this, &Ufo::onNoPlayer));
}

// Only now does the saucer hear orders: in the normal mode the miner throws and the saucer stays idle.
void Ufo::onNoPlayer(const std::any&) {
    showModel(true);
    Hub::on(HubEvent::ThrowDynamite, HubCallback::bind(this, &Ufo::ThrowDynamite));
    Hub::on(HubEvent::CoreExplosionBegin, HubCallback::bind(this, &Ufo::onCoreExplosion));
}

void Ufo::onCoreExplosion(const std::any&) {
    ended_ = true;
    showModel(false);
}

void Ufo::ThrowDynamite(const std::any& payload) {
    if (ended_)
        return;
    // The order's outward direction is the miner's concern; the saucer throws along its own forward.
    const auto& order = Hub::payloadOf<DynamiteOrder>(HubEvent::ThrowDynamite, payload);
    if (!dynamiteTemplate)
        throw std::logic_error("Ufo: no dynamite template is set");
    auto stickNode = scene().instantiate(dynamiteTemplate, &node());
    Dynamite* stick = stickNode->getComponent<Dynamite>();
    if (!stick)
        throw std::logic_error("Ufo: the dynamite template " + dynamiteTemplate.name() +
                               " carries no Dynamite");
    stickNode->setLocalPosition(kStickOffset);
    // Scaled with the saucer, so a bigger saucer throws in a wider arc.
    eng::Vec3 forward = eng::Vec3(node().localToWorld() * glm::vec4(eng::kForward, 0.0f));
    stick->LightFuse();
    stick->Throw(forward, order.point, forward);
}

void Ufo::showModel(bool shown) {
    if (eng::Node* shape = model.get())
        shape->setActive(shown);
}

}  // namespace game
