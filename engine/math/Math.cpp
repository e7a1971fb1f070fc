/*
 * Builds, compares and takes apart rotations under one convention: angles in degrees, turns
 * composed as y · x · z, and z as the forward axis. Where an input vector has almost no length,
 * the builders return the identity rather than divide by it.
 */
#include "engine/math/Math.h"

#include <cmath>

namespace eng {

Quat angleAxis(float degrees, const Vec3& axis) {
    float length = glm::length(axis);
    if (length < 1e-12f)
        return kIdentity;
    return glm::angleAxis(degrees * kDegToRad, axis / length);
}

Quat euler(float x, float y, float z) {
    return angleAxis(y, kUp) * angleAxis(x, kRight) * angleAxis(z, kForward);
}

namespace {

float wrapDegrees(float degrees) {
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0.0f)
        wrapped += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360, which must become 0 to stay below
    // the upper bound.
    if (wrapped >= 360.0f)
        wrapped -= 360.0f;
    return wrapped;
}

}  // namespace

Vec3 eulerAngles(const Quat& q) {
    // R = Ry · Rx · Rz. Reading the rotation matrix: m[2][1] (row 1, column 2) = -sin(x).
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    float sinX = -m[2][1];
    // Rounding can push the value just past 1, where asin gives NaN.
    sinX = glm::clamp(sinX, -1.0f, 1.0f);
    float x = std::asin(sinX);
    float y = 0.0f;
    float z = 0.0f;
    if (std::abs(sinX) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: only y - z (or y + z) is defined; put it all into y.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {wrapDegrees(x * kRadToDeg), wrapDegrees(y * kRadToDeg), wrapDegrees(z * kRadToDeg)};
}

Quat lookRotation(const Vec3& forward, const Vec3& up) {
    float length = glm::length(forward);
    if (length < 1e-12f)
        return kIdentity;
    Vec3 f = forward / length;
    Vec3 right = glm::cross(up, f);
    if (glm::length(right) < 1e-6f) {
        // Forward and up are parallel: any frame with that forward will do.
        Vec3 other = std::abs(f.x) < 0.9f ? kRight : kUp;
        right = glm::cross(other, f);
    }
    // The cross product's length is the sine of the angle between its inputs, so it must be
    // normalised; trueUp then has length 1 by itself.
    right = glm::normalize(right);
    Vec3 trueUp = glm::cross(f, right);
    glm::mat3 m(right, trueUp, f);
    return glm::normalize(glm::quat_cast(m));
}

Quat fromToRotation(const Vec3& from, const Vec3& to) {
    float lengths = glm::length(from) * glm::length(to);
    if (lengths < 1e-12f)
        return kIdentity;
    Vec3 a = glm::normalize(from);
    Vec3 b = glm::normalize(to);
    float cosine = glm::dot(a, b);
    if (cosine > 0.999999f)
        return kIdentity;
    // For opposite directions the cross product vanishes and gives no axis, so a half turn about
    // some perpendicular is used. If `from` lies along x, the first cross product is zero too and
    // y serves instead.
    if (cosine < -0.999999f) {
        Vec3 axis = glm::cross(kRight, a);
        if (glm::length(axis) < 1e-6f)
            axis = glm::cross(kUp, a);
        return glm::angleAxis(kPi, glm::normalize(axis));
    }
    Vec3 axis = glm::cross(a, b);
    // Normalising (1 + cos, cross) halves the angle without trigonometry: x onto y gives (1, 0, 0,
    // 1), then (0.707, 0, 0, 0.707), a 90 degree turn about z.
    Quat q(1.0f + cosine, axis.x, axis.y, axis.z);
    return glm::normalize(q);
}

float angleBetween(const Quat& a, const Quat& b) {
    // q and -q are the same rotation, so the sign is dropped; the cap at 1 keeps acos from
    // returning NaN.
    float d = std::abs(glm::dot(glm::normalize(a), glm::normalize(b)));
    d = glm::min(d, 1.0f);
    return 2.0f * std::acos(d) * kRadToDeg;
}

Quat slerpShortest(const Quat& a, Quat b, float t) {
    // Negating b keeps its rotation but puts it on the nearer side of a.
    if (glm::dot(a, b) < 0.0f)
        b = -b;
    return glm::normalize(glm::slerp(a, b, t));
}

glm::mat4 composeTrs(const Vec3& position, const Quat& rotation, const Vec3& scale) {
    glm::mat3 r = glm::mat3_cast(rotation);
    glm::mat4 m(1.0f);
    m[0] = glm::vec4(r[0] * scale.x, 0.0f);
    m[1] = glm::vec4(r[1] * scale.y, 0.0f);
    m[2] = glm::vec4(r[2] * scale.z, 0.0f);
    m[3] = glm::vec4(position, 1.0f);
    return m;
}

}  // namespace eng
