/*
 * Draws a random path of rotation offsets once, at construction, then interpolates along it at
 * each step and lays the offset over a base rotation. Every write goes through show(), whose
 * record lets the next step detect a rotation set by someone else.
 */
#include "engine/tween/RotationShake.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Node.h"

namespace eng {

namespace {

// Independent normal samples favour no direction; a nearly zero vector is redrawn because dividing
// by its length would be unstable.
Vec3 randomDirection(std::mt19937& random) {
    std::normal_distribution<float> normal(0.0f, 1.0f);
    for (;;) {
        Vec3 v(normal(random), normal(random), normal(random));
        float length = glm::length(v);
        if (length > 1e-4f)
            return v / length;
    }
}

// `direction` turned by up to `maxDegrees` about a random axis square to it.
Vec3 deviate(const Vec3& direction, float maxDegrees, std::mt19937& random) {
    if (maxDegrees <= 0.0f)
        return direction;
    // The cross product is square to the direction but vanishes when the random one is nearly
    // parallel, so it is redrawn.
    Vec3 axis(0.0f);
    while (glm::length(axis) < 1e-3f)
        axis = glm::cross(direction, randomDirection(random));
    std::uniform_real_distribution<float> angle(0.0f, maxDegrees);
    return glm::normalize(angleAxis(angle(random), axis) * direction);
}

}  // namespace

RotationShake::RotationShake(Node& node, float duration, const Vec3& strength, int vibrato, float randomness,
                             bool fadeOut, std::mt19937& random)
    : Tween(TweenOwner(node), duration, Ease::Linear), node_(&node) {
    buildPath(strength, vibrato, randomness, fadeOut, random);
}

void RotationShake::buildPath(const Vec3& strength, int vibrato, float randomness, bool fadeOut,
                              std::mt19937& random) {
    // Ten turns per second over 0.5 s make 5 swings: four offsets, fading as 1, 0.75, 0.5, 0.25,
    // then zero. The minimum of 2 keeps the fade's divisor above zero.
    int swings = std::max(2, static_cast<int>(std::lround(std::max(0, vibrato) * duration())));
    float maxDeviation = std::clamp(randomness, 0.0f, 180.0f);
    Vec3 direction = randomDirection(random);
    for (int i = 0; i + 1 < swings; ++i) {
        if (i > 0)
            direction = deviate(-direction, maxDeviation, random);
        float amplitude = fadeOut ? 1.0f - static_cast<float>(i) / static_cast<float>(swings - 1) : 1.0f;
        // A unit direction scaled per axis stays within the strength on every axis.
        path_.push_back(direction * glm::abs(strength) * amplitude);
    }
    path_.push_back(Vec3(0.0f));
}

void RotationShake::begin() {
    base_ = node_->localRotation();
    shown_ = base_;
}

void RotationShake::show(const Quat& rotation) {
    node_->setLocalRotation(rotation);
    // Read back, since applyPosition compares exactly with what the node holds.
    shown_ = node_->localRotation();
}

Vec3 RotationShake::offsetAt(float position) const {
    float along = std::clamp(position, 0.0f, 1.0f) * static_cast<float>(path_.size());
    // With 5 points, position 0.5 gives 2.5, halfway from point 1 to point 2. Position 1 gives 5,
    // held to index 4.
    size_t index = std::min(path_.size() - 1, static_cast<size_t>(along));
    Vec3 from = index == 0 ? Vec3(0.0f) : path_[index - 1];
    return from + (path_[index] - from) * (along - static_cast<float>(index));
}

void RotationShake::applyPosition(double position) {
    if (!targetsAlive())
        return;
    // Checked before the ends, so the last step also keeps a newly set rotation.
    if (node_->localRotation() != shown_)
        base_ = node_->localRotation();
    if (position <= 0.0 || position >= 1.0) {
        show(base_);
        return;
    }
    Vec3 offset = offsetAt(static_cast<float>(position));
    float degrees = glm::length(offset);
    // A tiny offset has no usable axis to divide out.
    Quat turn = degrees > 1e-6f ? angleAxis(degrees, offset / degrees) : kIdentity;
    show(base_ * turn);
}

}  // namespace eng
