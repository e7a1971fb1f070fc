/*
 * Places the gameplay camera and turns touches into taps or orbit drags. start() records the rest
 * heights, registers the touch and hub listeners, then either begins following at once or first
 * plays the dive from the map. Two flags steer the rest: started_ holds following back until the
 * dive is over, and followPlayer decides whether update() drives the rig or drags may turn the
 * pivot. Hub events switch following off, cut the touches, and start the turns, shakes and flights
 * as tweens on this node.
 */
#include "camera/CameraHandler.h"

#include <string>

#include "core/Constants.h"
#include "core/DataHandler.h"
#include "core/Hub.h"
#include "core/Util.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Log.h"
#include "engine/render/Camera.h"
#include "engine/scene/JsonFields.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/tween/Tweens.h"
#include "input/TouchHandler.h"
#include "mining/Target.h"
#include "shop/FloatButton.h"

namespace game {

void CameraHandler::describe(eng::Fields& f) {
    f.field("universeCamera", universeCamera);
    f.field("cameraPivot", cameraPivot);
    f.field("followPlayer", followPlayer);
    f.field("player", player);
    f.field("body", body);
}

void CameraHandler::start() {
    if (!cameraPivot)
        throw eng::ContentError("CameraHandler on " + node().path() + " needs its cameraPivot");
    // Both rest heights must be read before anything moves the rig: followPlayerPose adds the
    // body's shift since this moment to the camera's own starting height.
    targetY_ = node().localPosition().y;
    bodyTargetY_ = body ? body->localPosition().y : 0.0f;

    TouchHandler::on(TouchEventType::Move, TouchCallback::bind(this, &CameraHandler::HandleTouchMove));
    TouchHandler::on(TouchEventType::End, TouchCallback::bind(this, &CameraHandler::HandleTouchEnd));
    TouchHandler::on(TouchEventType::Began, TouchCallback::bind(this, &CameraHandler::HandleTouchBegan));

    Hub::on(HubEvent::NoPlayer, HubCallback::bind(this, &CameraHandler::OnNoPlayer));
    Hub::on(HubEvent::CoreExplosionBegin, HubCallback::bind(this, &CameraHandler::OnCoreExplosionBegin));
    Hub::on(HubEvent::LevelFailed, HubCallback::bind(this, &CameraHandler::OnLevelFailed));
    Hub::on(HubEvent::DynamiteExplosion, HubCallback::bind(this, &CameraHandler::OnDynamiteExplosion));
    // This event has two listeners: OnCoreExplosionBegin turns the camera straight away, while
    // this one only schedules a shake for later.
    Hub::on(HubEvent::CoreExplosionBegin, HubCallback::bind(this, &CameraHandler::OnCoreExplosionShake));

    speed_ = Constants::UniverseTransitionDuration;
    if (readFastBoot())
        markStarted();
    else
        flyInFromUniverse();

    Hub::on(HubEvent::ContinueClick, HubCallback::bind(this, &CameraHandler::OnContinueClick));
}

bool CameraHandler::readFastBoot() const {
    eng::Ref<DataHandler> store;
    if (eng::Node* hub = scene().find("Hub"))
        store.assignFrom(*hub);
    if (!store)
        throw eng::ContentError("CameraHandler needs the DataHandler on the scene node Hub");
    return store->GetBool(DataType::FastBoot);
}

void CameraHandler::flyInFromUniverse() {
    if (!universeCamera) {
        eng::Log::error("CameraHandler: no universeCamera to fly in from");
        // Without a map there is no dive whose end would set started_, so it is set here;
        // otherwise the camera would never follow.
        markStarted();
        return;
    }
    // Both tweens put the camera on the map's pose at once, hold it there while the map is seen, then
    // dive back to the pose the rig gave the camera.
    const float hold = speed_ / 3.0f;
    // Hold and dive together fill speed_: a speed_ of 3 gives 1 second on the map and 2 seconds of
    // dive.
    const float dive = speed_ * 2.0f / 3.0f;
    auto& tweens = scene().service<eng::Tweens>();
    tweens.move(node(), universeCamera->position(), dive)
        .from()
        .delay(hold)
        .ease(eng::Ease::InSine)
        .onComplete(eng::Callback<>::bind(this, &CameraHandler::markStarted));
    // Same delay and length as the move, so both end together and one completion callback is
    // enough.
    tweens.rotate(node(), universeCamera->rotation(), dive).from().delay(hold);
}

void CameraHandler::update() {
    // Before started_ is set, followPlayerPose would write the node's position while the dive
    // tween is moving it.
    if (started_ && followPlayer)
        followPlayerPose();
}

void CameraHandler::followPlayerPose() {
    if (player)
        cameraPivot->setRotation(player->rotation());
    if (body) {
        eng::Vec3 local = node().localPosition();
        // With targetY_ 10 and bodyTargetY_ 4, a body that has sunk to 3.5 puts the camera at 9.5.
        // Only y changes; x and z keep their values.
        local.y = targetY_ + (body->localPosition().y - bodyTargetY_);
        node().setLocalPosition(local);
    }
}

void CameraHandler::HandleTouchBegan(TouchData) {
    moved_ = false;
}

void CameraHandler::HandleTouchMove(TouchData touch) {
    // The distance counts only until the slop is first exceeded. After that the touch stays a
    // drag, even if the finger returns to where it began.
    if (!moved_ && glm::distance(touch.startPosition, touch.currentPosition) <= kTapSlopPixels)
        return;
    // Set before the followPlayer check, so a drag while following turns nothing but still does
    // not end as a tap.
    moved_ = true;
    if (followPlayer)
        return;
    // Turning in the pivot's own frame: a sideways drag rolls the planet about the view's axis, an upward
    // one tips it towards the camera.
    eng::Quat turn = eng::euler(-kOrbitDegreesPerWidth * touch.relativeDelta.y, 0.0f,
                                kOrbitDegreesPerWidth * touch.relativeDelta.x);
    // The turn is multiplied on the right to act in the pivot's own axes. A relativeDelta.x of 0.5
    // rolls it by 50 degrees.
    cameraPivot->setRotation(cameraPivot->rotation() * turn);
}

void CameraHandler::HandleTouchEnd(TouchData touch) {
    if (moved_)
        return;
    eng::RaycastHit hit;
    if (SolveFloatButtonHit(touch, hit)) {
        // A button shape always swallows the tap, so a block behind a stand's button is never hit.
        if (auto* button = hit.collider->node().getComponent<FloatButton>())
            button->OnClick();
        return;
    }
    if (!SolveHit(touch, hit))
        return;
    // Block templates keep their shapes two levels below the block's node.
    eng::Node* shape = &hit.collider->node();
    // Either parent may be missing near the top of the tree; holder is then null and the tap ends
    // in the logged error below.
    eng::Node* holder = shape->parent() ? shape->parent()->parent() : nullptr;
    Target* target = holder ? holder->getComponent<Target>() : nullptr;
    if (!target) {
        eng::Log::error("CameraHandler: the tapped shape " + shape->path() + " has no Target two levels up");
        return;
    }
    target->OnClick(hit.point);
}

// Removes just the three touch listeners. The hub listeners stay, so shakes and the flight after
// continue still work.
void CameraHandler::End() {
    TouchHandler::off(TouchEventType::Move, TouchCallback::bind(this, &CameraHandler::HandleTouchMove));
    TouchHandler::off(TouchEventType::End, TouchCallback::bind(this, &CameraHandler::HandleTouchEnd));
    TouchHandler::off(TouchEventType::Began, TouchCallback::bind(this, &CameraHandler::HandleTouchBegan));
}

bool CameraHandler::SolveFloatButtonHit(const TouchData& touch, eng::RaycastHit& hit) {
    return castRay(touch, "Button", hit);
}

bool CameraHandler::SolveHit(const TouchData& touch, eng::RaycastHit& hit) {
    return castRay(touch, "Target", hit);
}

// False means either no main camera or nothing on that layer within kRayLength; hit is written
// only on success.
bool CameraHandler::castRay(const TouchData& touch, const char* layer, eng::RaycastHit& hit) {
    eng::Camera* camera = eng::Camera::main(scene());
    if (!camera)
        return false;
    eng::Ray ray = camera->screenPointToRay(touch.currentPosition);
    auto found = scene().service<eng::PhysicsWorld>().raycast(ray.origin, ray.direction, kRayLength,
                                                              eng::layerMask({layer}));
    if (!found)
        return false;
    hit = *found;
    return true;
}

void CameraHandler::OnNoPlayer(const std::any&) {
    // From here the pivot keeps its last rotation until a drag turns it, since HandleTouchMove
    // orbits only while this is false.
    followPlayer = false;
}

// Turns from where the camera stands towards the planet's centre.
void CameraHandler::OnCoreExplosionBegin(const std::any&) {
    End();
    // Following must stop too: the look rotation below is computed once, from the present position
    // and pivot, and would miss the centre if the rig kept moving.
    followPlayer = false;
    eng::Vec3 pivotUp = cameraPivot->rotation() * eng::kUp;
    scene().service<eng::Tweens>().rotate(node(), eng::lookRotation(-node().position(), pivotUp),
                                          kCentreTurnDuration);
}

void CameraHandler::OnCoreExplosionShake(const std::any&) {
    startRoutine(Util::Schedule([this] { shake(0.5f, 10.0f); }, Constants::CoreExplosionDuration));
}

void CameraHandler::OnLevelFailed(const std::any&) {
    End();
    followPlayer = false;
}

void CameraHandler::OnDynamiteExplosion(const std::any&) {
    shake(0.3f, 2.0f);
}

void CameraHandler::shake(float duration, float strength) {
    scene().service<eng::Tweens>().shakeRotation(node(), duration, strength, 10, 90.0f, true);
}

void CameraHandler::OnContinueClick(const std::any&) {
    // The pivot is reset at once, before the flight starts, and also when there is no map to fly
    // to.
    cameraPivot->setRotation(eng::kIdentity);
    if (!universeCamera) {
        eng::Log::error("CameraHandler: no universeCamera to fly out to");
        return;
    }
    auto& tweens = scene().service<eng::Tweens>();
    // The way out has no hold, so the move takes the whole of speed_, where the dive in took two
    // thirds of it.
    tweens.move(node(), universeCamera->position(), speed_).ease(eng::Ease::OutSine);
    tweens.rotate(node(), universeCamera->rotation(), speed_);
}

}  // namespace game
