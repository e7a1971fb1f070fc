#pragma once
// The keyframes of one property (position, rotation or scale) of one node below the animator.

#include <string>
#include <vector>

#include "engine/math/Math.h"

namespace eng {

enum class TrackProperty { Position, Rotation, Scale };

// Linear: straight blends between keys. Smooth: every segment eases out of one key and into the next
// (zero speed at each key), so poses hold for a moment at their keys and loops join without a kink.
enum class Interpolation { Linear, Smooth };

class AnimationTrack {
  public:
    // Path of the animated node below the animator's node, as Node::find takes it ("" is the node itself).
    std::string nodePath;
    TrackProperty property = TrackProperty::Position;
    Interpolation interpolation = Interpolation::Linear;
    // Key times in seconds, ascending. Position and scale keys, and rotation keys given as euler
    // angles, fill `vectors`; rotation keys given as quaternions fill `rotations`. Euler keys blend
    // their angles, so a turn from 0 to 360 degrees spins once rather than standing still.
    std::vector<float> times;
    std::vector<Vec3> vectors;
    std::vector<Quat> rotations;

    bool usesQuaternions() const { return !rotations.empty(); }

    // The value at `time`; before the first key the first value, after the last key the last value.
    Vec3 sampleVector(float time) const;
    Quat sampleRotation(float time) const;

  private:
    struct Segment {
        size_t from;
        size_t to;
        float blend;  // 0 at `from`, 1 at `to`, already eased
    };
    Segment segmentAt(float time) const;
};

}  // namespace eng
