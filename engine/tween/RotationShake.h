#pragma once
// A shake of a node's local rotation: it jitters about the rotation it had when the shake started and
// ends exactly there. The path is a zig-zag of `vibrato` turns per second: each turn swings roughly
// opposite to the one before, up to `randomness` degrees off, never further from the start than the
// strength (degrees per axis), shrinking towards the end when it fades out.
//
// The shake is laid on top of the rotation it finds: when something else (an earlier tween in the
// same frame, a component) has set the rotation since the shake's last step, that rotation becomes the
// one the shake jitters about. A turn that runs while the camera shakes thus goes on underneath, and
// the shake leaves the node where the turn has brought it.

#include <random>
#include <vector>

#include "engine/math/Math.h"
#include "engine/tween/Tween.h"

namespace eng {

class RotationShake : public Tween {
  public:
    RotationShake(Node& node, float duration, const Vec3& strength, int vibrato, float randomness,
                  bool fadeOut, std::mt19937& random);

    // A shake's timing is its own zig-zag; easing does not apply.
    void setEase(Ease) override {}

  protected:
    void begin() override;
    void applyPosition(double position) override;

  private:
    void buildPath(const Vec3& strength, int vibrato, float randomness, bool fadeOut, std::mt19937& random);
    // The turn away from the start rotation at `position` through the shake, as a rotation vector
    // (axis times angle in degrees).
    Vec3 offsetAt(float position) const;

    void show(const Quat& rotation);

    Node* node_;              // only touched while the owner (this node) is alive
    std::vector<Vec3> path_;  // the swings, ending in zero
    Quat base_{kIdentity};    // the rotation jittered about
    Quat shown_{kIdentity};   // what the shake wrote last, as the node holds it
};

}  // namespace eng
