#pragma once
// The gameplay camera. The rig is two nodes: the pivot at the planet's centre and, below it, this
// component's node with the main camera. Turning the pivot swings the camera around the planet; the
// node's local height is its distance above the centre.
//
// While following, the pivot copies the miner's rotation and the camera rises and sinks with the
// miner's body, so the view stays the same wherever the miner walks or digs. Taps become ray casts,
// first against world buttons, then against blocks. In the no-player mode drags orbit the pivot.
// Without fast boot the camera starts at the universe map's pose and dives to the level; after
// continue it flies back there.
//
// It reads the universe camera's pose when it starts, so it must start after the universe map, which
// lays the map out in its own start.

#include <any>

#include "engine/math/Math.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Component.h"
#include "engine/scene/Refs.h"
#include "input/TouchData.h"

namespace game {

class CameraHandler : public eng::ComponentOf<CameraHandler> {
  public:
    static constexpr const char* kTypeName = "CameraHandler";

    // A touch that stays within this many pixels of where it began is a tap.
    static constexpr float kTapSlopPixels = 4.0f;
    // Degrees the pivot turns for a drag across the full screen width (or height).
    static constexpr float kOrbitDegreesPerWidth = 100.0f;
    static constexpr float kRayLength = 9999.0f;
    static constexpr float kCentreTurnDuration = 3.0f;

    eng::NodeRef universeCamera;
    eng::NodeRef cameraPivot;
    bool followPlayer = true;
    eng::NodeRef player;
    eng::NodeRef body;

    void describe(eng::Fields& f) override;
    void start() override;
    void update() override;

    // Touch hub listeners.
    void HandleTouchMove(TouchData touch);
    void HandleTouchEnd(TouchData touch);
    void HandleTouchBegan(TouchData touch);
    // Stops taking touches.
    void End();

    // Ray casts through the touch point against world buttons and against blocks; true on a hit.
    bool SolveFloatButtonHit(const TouchData& touch, eng::RaycastHit& hit);
    bool SolveHit(const TouchData& touch, eng::RaycastHit& hit);

    // Hub listeners.
    void OnNoPlayer(const std::any& payload);
    void OnCoreExplosionBegin(const std::any& payload);
    void OnLevelFailed(const std::any& payload);
    void OnDynamiteExplosion(const std::any& payload);
    void OnCoreExplosionShake(const std::any& payload);
    void OnContinueClick(const std::any& payload);

    bool isStarted() const { return started_; }
    float targetY() const { return targetY_; }

  private:
    bool castRay(const TouchData& touch, const char* layer, eng::RaycastHit& hit);
    bool readFastBoot() const;
    void flyInFromUniverse();
    void markStarted() { started_ = true; }
    void shake(float duration, float strength);
    void followPlayerPose();

    float targetY_ = 0.0f;
    float bodyTargetY_ = 0.0f;
    bool started_ = false;
    bool moved_ = false;
    float speed_ = 0.0f;  // the length of a flight between the level and the universe map
};

}  // namespace game
