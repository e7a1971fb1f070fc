/*
 * Marks the block under a finger with the reach of a blast. start() makes a single marker from a
 * template and then binds the touch events; the start of a touch aims the marker with two ray
 * casts, and a drag or a lift hides it. The handlers share that one marker and the radius read at
 * start.
 */
#include "ui/AimPreview.h"

#include "core/GameHandler.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/scene/JsonFields.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "input/TouchHandler.h"
#include "mining/Block.h"
#include "mining/Dynamite.h"
#include "mining/Player.h"
#include "ui/effects/BlastReach.h"

namespace game {

namespace {
constexpr float kRayLength = 9999.0f;
}  // namespace

void AimPreview::describe(eng::Fields& f) {
    f.field("player", player);
    f.field("reachTemplate", reachTemplate);
    f.field("dynamiteTemplate", dynamiteTemplate);
}

void AimPreview::start() {
    if (!reachTemplate)
        throw eng::ContentError("AimPreview on " + node().path() + " needs a reachTemplate");
    // The radius comes from the template itself, without making a stick. A missing template and
    // one with no Dynamite on its root both give null here and fail alike.
    const Dynamite* stick = dynamiteTemplate ? dynamiteTemplate.root()->getComponent<Dynamite>() : nullptr;
    if (!stick)
        throw eng::ContentError("AimPreview on " + node().path() +
                                " needs a dynamiteTemplate with a Dynamite");
    radius = stick->explosionRadius;
    auto marker = scene().instantiate(reachTemplate, &node());
    preview = marker->getShared<BlastReach>();
    if (!preview)
        throw eng::ContentError("AimPreview: the reach template " + reachTemplate.name() +
                                " has no BlastReach");
    // hide() goes through preview, so it must follow the check above. The handlers use preview
    // too, so they are bound last.
    hide();
    TouchHandler::on(TouchEventType::Began, TouchCallback::bind(this, &AimPreview::HandleTouchBegan));
    TouchHandler::on(TouchEventType::Move, TouchCallback::bind(this, &AimPreview::HandleTouchMove));
    TouchHandler::on(TouchEventType::End, TouchCallback::bind(this, &AimPreview::HandleTouchEnd));
}

// The same rays as the camera's tap: a stand's button in front of a block takes the tap.
void AimPreview::HandleTouchBegan(TouchData touch) {
    // Clearing first means every early return below leaves no mark from the touch before.
    hide();
    eng::Camera* camera = eng::Camera::main(scene());
    if (!camera || !canThrow())
        return;
    eng::Ray ray = camera->screenPointToRay(touch.startPosition);
    auto& physics = scene().service<eng::PhysicsWorld>();
    if (physics.raycast(ray.origin, ray.direction, kRayLength, eng::layerMask({"Button"})))
        return;
    auto hit = physics.raycast(ray.origin, ray.direction, kRayLength, eng::layerMask({"Target"}));
    Block* block = hit ? Block::ofShape(*hit->collider) : nullptr;
    if (!block)
        return;
    preview->Aim(hit->point, block->node().forward(), radius);
}

void AimPreview::HandleTouchMove(TouchData touch) {
    // Measured from where the touch began, not from the last move, so a slow drag adds up: 3
    // pixels across and 4 up is 5, over the limit of 4. Coming back does not show the mark again.
    if (glm::distance(touch.startPosition, touch.currentPosition) > kTapSlopPixels)
        hide();
}

void AimPreview::HandleTouchEnd(TouchData) {
    hide();
}

bool AimPreview::canThrow() const {
    if (!GameHandler::UseDynamite)
        return false;
    const Player* miner = Player::on(player);
    if (!miner)
        return true;  // the saucer throws every order
    return !miner->gameEnded() && !miner->throwing() && !miner->dynamitePackContent().empty();
}

void AimPreview::hide() {
    preview->node().setActive(false);
}

}  // namespace game
