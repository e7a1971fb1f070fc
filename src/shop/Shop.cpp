#include "shop/Shop.h"

#include <cmath>
#include <string>
#include <utility>

#include "core/Constants.h"
#include "core/Hub.h"
#include "core/Util.h"
#include "engine/math/Math.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/tween/Tweens.h"
#include "shop/BuyOrder.h"

namespace game {

void Shop::describe(eng::Fields& f) {
    f.field("itemType", itemType);
    f.field("price", price);
    f.field("priceIncrease", priceIncrease);
    f.field("buttonPivot", buttonPivot);
    f.field("itemSpawnPoint", itemSpawnPoint);
    f.field("cameraObject", cameraObject);
    f.field("playerBody", playerBody);
    f.field("rayPoints", rayPoints);
    f.field("button", button);
    f.field("floatButton", floatButton);
    f.field("priceText", priceText);
    f.field("floatingHeight", floatingHeight);
    f.field("maxOpenDistance", maxOpenDistance);
}

void Shop::start() {
    // The pose the scene gives the button is its open pose; the stand counts as closed until the miner
    // first comes near, so the first opening plays towards the pose the button already has.
    if (button) {
        origButtonLocalPosition_ = button->localPosition();
        origButtonLocalScale_ = button->localScale();
    }
    Hub::on(HubEvent::MoneyUpdate, HubCallback::bind(this, &Shop::OnMoneyUpdate));
    if (FloatButton* pressable = floatButton.get())
        pressable->SetCallback(this, &Shop::Buy);
    Hub::on(HubEvent::CoreExplosionBegin, HubCallback::bind(this, &Shop::CoreExplosionBegin));
    Hub::on(HubEvent::NoPlayer, HubCallback::bind(this, &Shop::OnNoPlayer));
    SetPrice();
}

void Shop::update() {
    Hover();
    SetButtonOrientation();
    OpenOrCloseByDistance();
}

// Closes a fixed share of the height error every frame (not scaled by the frame time). With no block
// under any ray point the error counts as a whole floatingHeight, so the stand sinks until it finds
// ground again.
void Shop::Hover() {
    // A stand flying off goes where its flight takes it: the flight sets its pose after this anyway, and
    // the ground search would bring the collider of every block flying off the planet up to date.
    if (flyingOff_)
        return;
    eng::Node& stand = node();
    eng::Vec3 down = stand.rotation() * -eng::kUp;
    float distance = GroundDistance(down, 2.0f * floatingHeight);
    float step = (floatingHeight - distance) * kHoverRate;
    if (std::abs(step) < kMinHoverStep)
        return;
    eng::Vec3 position = stand.position();
    stand.setPosition(position + glm::normalize(position) * step);
}

// The nearest block beneath the ray points, or `reach` with none. A resting stand over blocks that stay
// put would cast the same rays every frame for the same answer, so the last answer holds until a ray
// point or anything on the blocks' layer changes.
float Shop::GroundDistance(const eng::Vec3& down, float reach) {
    const eng::LayerMask targets = eng::PhysicsWorld::layerMask({"Target"});
    auto& physics = scene().service<eng::PhysicsWorld>();
    probeOrigins_.clear();
    for (const eng::NodeRef& rayPoint : rayPoints)
        if (rayPoint)
            probeOrigins_.push_back(rayPoint->position());
    uint64_t changes = physics.changeCount(targets);
    if (changes == groundChanges_ && down == groundDown_ && reach == groundReach_ &&
        probeOrigins_ == groundOrigins_)
        return groundDistance_;
    float distance = reach;
    for (const eng::Vec3& origin : probeOrigins_) {
        auto hit = physics.raycast(origin, down, reach, targets);
        if (hit && hit->distance < distance)
            distance = hit->distance;
    }
    std::swap(groundOrigins_, probeOrigins_);
    groundDown_ = down;
    groundReach_ = reach;
    groundChanges_ = changes;
    groundDistance_ = distance;
    return distance;
}

// The pivot turns about the stand's vertical axis and the button tilts about its own x axis, so the
// button faces the camera without rolling.
void Shop::SetButtonOrientation() {
    if (!cameraObject || !buttonPivot || !button)
        return;
    eng::Quat toLocal = glm::inverse(node().rotation());
    eng::Vec3 toCamera = toLocal * cameraObject->position() - toLocal * node().position();
    eng::Vec3 angles = eng::eulerAngles(eng::lookRotation(toCamera, eng::kUp));
    buttonPivot->setLocalRotation(eng::euler(0.0f, angles.y, 0.0f));
    button->setLocalRotation(eng::euler(angles.x, 0.0f, 0.0f));
}

// Opening and closing at different distances keeps a miner standing near the edge from making the
// button flicker.
void Shop::OpenOrCloseByDistance() {
    if (!playerBody)
        return;
    float distance = glm::distance(playerBody->position(), node().position());
    if (closed_ && distance < kOpenDistanceShare * maxOpenDistance) {
        closed_ = false;
        OpenShop();
    } else if (!closed_ && distance > maxOpenDistance) {
        closed_ = true;
        CloseShop();
    }
}

void Shop::OpenShop() {
    AnimateButton(origButtonLocalPosition_, origButtonLocalScale_);
}

void Shop::CloseShop() {
    AnimateButton(eng::Vec3(0.0f), eng::Vec3(kClosedScale));
}

// A new animation stops the previous one where it is and runs on from there.
void Shop::AnimateButton(const eng::Vec3& localPosition, const eng::Vec3& localScale) {
    if (!button)
        return;
    openCloseTween_.kill();
    auto& tweens = scene().service<eng::Tweens>();
    eng::SequenceHandle animation = tweens.sequence();
    animation.append(tweens.moveLocal(*button, localPosition, kOpenCloseDuration))
        .join(tweens.scale(*button, localScale, kOpenCloseDuration));
    openCloseTween_ = animation;
}

// The button's callback. Always reports the press as handled, bought or not.
bool Shop::Buy() {
    if (currentMoney_ < price) {
        eng::Log::info("Not enough money");
        Hub::emit(HubEvent::BuyNotEnoughMoney);
        return true;
    }
    // The stand hears its own announcement, which keeps currentMoney_ right for the next press.
    Hub::emit(HubEvent::MoneyUpdate, static_cast<int>(currentMoney_ - price));
    eng::Vec3 spawnPoint = itemSpawnPoint ? itemSpawnPoint->position() : node().position();
    Hub::emit(HubEvent::Buy, BuyOrder{itemType, price, spawnPoint});
    IncreasePrice();
    return true;
}

void Shop::IncreasePrice() {
    price = Util::SaturatingAdd(price, priceIncrease);
    SetPrice();
}

void Shop::SetPrice() {
    if (eng::TextMesh* text = priceText.get())
        text->text = std::to_string(price);
}

void Shop::OnMoneyUpdate(const std::any& payload) {
    currentMoney_ = Hub::payloadOf<int>(HubEvent::MoneyUpdate, payload);
}

void Shop::CoreExplosionBegin(const std::any&) {
    flyingOff_ = true;
    eng::Node& stand = node();
    eng::Vec3 away = stand.position() + stand.rotation() * eng::kForward * kFlyOffDistance;
    scene()
        .service<eng::Tweens>()
        .move(stand, away, Constants::CoreExplosionDuration)
        .ease(eng::Ease::InOutSine);
    scene().remove(stand, Constants::CoreExplosionDuration + 0.1f);
}

// In the no-player mode nobody can shop: the stand leaves, and a later core explosion must not reach it.
void Shop::OnNoPlayer(const std::any&) {
    Hub::off(HubEvent::CoreExplosionBegin, HubCallback::bind(this, &Shop::CoreExplosionBegin));
    scene().remove(node());
}

}  // namespace game
