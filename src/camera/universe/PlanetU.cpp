#include "camera/universe/PlanetU.h"

#include "engine/math/Math.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/tween/Tweens.h"

namespace game {

void PlanetU::describe(eng::Fields& f) {
    f.field("pivot", pivot);
    f.field("arrow", arrow);
    f.field("deleted", deleted);
}

void PlanetU::start() {
    if (eng::Node* camera = scene().find("CameraPivot/Main Camera"))
        targetCamera_ = camera->shared_from_this();
}

void PlanetU::update() {
    eng::Node* camera = targetCamera_.get();
    if (!camera || !pivot)
        return;
    // World forward as the up hint: the map lies in the horizontal plane and is seen from above, so
    // the face stays upright on screen for a camera that looks down along +z.
    eng::Vec3 towardsCamera = camera->position() - node().position();
    pivot->setRotation(eng::lookRotation(towardsCamera, eng::kForward));
}

void PlanetU::SetDeleted(bool shown) {
    if (deleted)
        deleted->setActive(shown);
}

void PlanetU::SetArrow(bool use) {
    if (!arrow)
        return;
    arrow->setActive(use);
    arrowTween_.kill();
    arrowTween_ = {};
    if (!use)
        return;
    arrowTween_ = scene()
                      .service<eng::Tweens>()
                      .moveLocal(*arrow, kArrowBounceTarget, kArrowBounceSeconds)
                      .loops(-1, eng::LoopType::Yoyo);
}

}  // namespace game
