#pragma once
// Rotation helpers for the engine's left-handed, y-up world (x right, y up, z forward).
// Quaternion and vector arithmetic are the standard formulas; only the angle conventions live here.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDegToRad = kPi / 180.0f;
inline constexpr float kRadToDeg = 180.0f / kPi;

inline const Quat kIdentity{1.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Vec3 kUp{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 kRight{1.0f, 0.0f, 0.0f};
inline constexpr Vec3 kForward{0.0f, 0.0f, 1.0f};

// Rotation of `degrees` about `axis` (normalised here).
Quat angleAxis(float degrees, const Vec3& axis);

// Turn about y · turn about x · turn about z, in degrees: z is applied first, then x, then y.
Quat euler(float x, float y, float z);
inline Quat euler(const Vec3& degrees) {
    return euler(degrees.x, degrees.y, degrees.z);
}

// The three angles in [0, 360) that rebuild `q` through euler().
Vec3 eulerAngles(const Quat& q);

// Rotation whose forward (z) axis is `forward` and whose up axis leans towards `up`.
// When the two are parallel, any frame with that forward.
Quat lookRotation(const Vec3& forward, const Vec3& up = kUp);

// Shortest rotation that turns direction `from` onto direction `to`.
Quat fromToRotation(const Vec3& from, const Vec3& to);

// Angle between two rotations in degrees, in [0, 180].
float angleBetween(const Quat& a, const Quat& b);

// Spherical interpolation that always takes the short way.
Quat slerpShortest(const Quat& a, Quat b, float t);

// Composes translation, rotation and scale into one matrix (scale first).
glm::mat4 composeTrs(const Vec3& position, const Quat& rotation, const Vec3& scale);

}  // namespace eng
