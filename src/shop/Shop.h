#pragma once
// A shop stand on the planet's surface, selling one kind of item for coins. It hovers a fixed height
// above the blocks beneath it (and sinks as they are dug away), turns its button to the camera, opens
// the button when the miner comes near and shrinks it away when the miner leaves. A press on the button
// buys the item when the coins cover the price: the coins drop, the item is announced on the hub for the
// miner to collect, and the price rises for the next sale. The stand flies off when the core explodes
// and leaves at once in the no-player mode.

#include <any>
#include <cstdint>
#include <vector>

#include "engine/render/TextMesh.h"
#include "engine/scene/Component.h"
#include "engine/scene/Refs.h"
#include "engine/tween/SequenceHandle.h"
#include "shop/FloatButton.h"
#include "shop/ItemType.h"

namespace game {

class Shop : public eng::ComponentOf<Shop> {
  public:
    static constexpr const char* kTypeName = "Shop";

    // The button's open and close animation, and the share of the height error made up each frame.
    static constexpr float kOpenCloseDuration = 0.7f;
    static constexpr float kHoverRate = 0.01f;
    // Steps this small (a height error under 0.1 units at the hover rate) are not taken, so the stand
    // rests instead of creeping.
    static constexpr float kMinHoverStep = 0.001f;
    // The stand opens inside this share of maxOpenDistance and closes only beyond all of it.
    static constexpr float kOpenDistanceShare = 0.8f;
    static constexpr float kFlyOffDistance = 20.0f;
    static constexpr float kClosedScale = 0.01f;

    ItemType itemType = ItemType::Dynamite;
    int32_t price = 0;
    int32_t priceIncrease = 0;
    eng::NodeRef buttonPivot;
    eng::NodeRef itemSpawnPoint;
    eng::NodeRef cameraObject;
    eng::NodeRef playerBody;
    std::vector<eng::NodeRef> rayPoints;
    eng::NodeRef button;
    eng::Ref<FloatButton> floatButton;
    eng::Ref<eng::TextMesh> priceText;
    float floatingHeight = 1.0f;
    float maxOpenDistance = 4.0f;

    void describe(eng::Fields& f) override;
    void start() override;
    void update() override;

    // Run-time state, for tests and tools.
    bool closed() const { return closed_; }
    int32_t currentMoney() const { return currentMoney_; }

  private:
    void Hover();
    float GroundDistance(const eng::Vec3& down, float reach);
    void SetButtonOrientation();
    void OpenOrCloseByDistance();
    void OpenShop();
    void CloseShop();
    void AnimateButton(const eng::Vec3& localPosition, const eng::Vec3& localScale);
    bool Buy();
    void IncreasePrice();
    void SetPrice();

    // Hub listeners.
    void OnMoneyUpdate(const std::any& payload);
    void CoreExplosionBegin(const std::any& payload);
    void OnNoPlayer(const std::any& payload);

    int32_t currentMoney_ = 0;
    bool closed_ = true;
    bool flyingOff_ = false;  // from the core explosion on
    eng::Vec3 origButtonLocalPosition_{0.0f};
    eng::Vec3 origButtonLocalScale_{1.0f};
    eng::SequenceHandle openCloseTween_;
    // The last ground search and what it depended on.
    std::vector<eng::Vec3> groundOrigins_;
    std::vector<eng::Vec3> probeOrigins_;
    eng::Vec3 groundDown_{0.0f};
    float groundReach_ = -1.0f;
    uint64_t groundChanges_ = 0;
    float groundDistance_ = 0.0f;
};

}  // namespace game
