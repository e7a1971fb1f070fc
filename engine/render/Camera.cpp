/*
 * Converts between screen pixels and world space for a camera that looks along its node's +z axis,
 * and builds the view and projection matrices. Rays, projected points and the projection share
 * tanHalfVerticalView(), so they agree as long as they get the same aspect. A camera is in the
 * scene's RenderRegistry from created() to removed(), and main() returns the first active one
 * there.
 */
#include "engine/render/Camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/RenderRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Node.h"

namespace eng {

void Camera::describe(Fields& f) {
    f.field("fieldOfView", fieldOfView);
    f.field("minAspect", minAspect);
    f.field("nearClip", nearClip);
    f.field("farClip", farClip);
    f.field("clearColor", clearColor);
    f.field("gradient", gradient);
    f.field("gradientTop", gradientTop);
    f.field("gradientBottom", gradientBottom);
}

void Camera::created() {
    scene().service<RenderRegistry>().add(this);
}

void Camera::removed() {
    RenderRegistry::leave(scene(), this);
}

Camera* Camera::main(Scene& scene) {
    for (Camera* camera : scene.service<RenderRegistry>().cameras)
        if (camera->isActiveAndEnabled())
            return camera;
    return nullptr;
}

Vec2 Camera::engineScreenSize() const {
    return hasNode() && node().scene() ? engine().screenSize() : Vec2(1080.0f, 1920.0f);
}

Ray Camera::screenPointToRay(Vec2 pixels) const {
    return screenPointToRay(pixels, engineScreenSize());
}

Ray Camera::screenPointToRay(Vec2 pixels, Vec2 screenSize) const {
    float aspect = screenSize.x / std::max(screenSize.y, 1.0f);
    float tanHalf = tanHalfVerticalView(aspect);
    Vec2 ndc = 2.0f * pixels / glm::max(screenSize, Vec2(1.0f)) - 1.0f;
    Vec3 local(ndc.x * tanHalf * aspect, ndc.y * tanHalf, 1.0f);
    Quat rotation = node().rotation();
    Ray ray;
    // local has z = 1, so scaling it by nearClip starts the ray on the near plane, not at the
    // node.
    ray.origin = node().position() + rotation * (local * nearClip);
    ray.direction = glm::normalize(rotation * local);
    return ray;
}

Vec3 Camera::worldToScreenPoint(const Vec3& world) const {
    return worldToScreenPoint(world, engineScreenSize());
}

Vec3 Camera::worldToScreenPoint(const Vec3& world, Vec2 screenSize) const {
    float aspect = screenSize.x / std::max(screenSize.y, 1.0f);
    float tanHalf = tanHalfVerticalView(aspect);
    Vec3 v = glm::inverse(node().rotation()) * (world - node().position());
    // Keeps the division finite for a point level with the camera. Behind the camera depth is
    // negative and mirrors x and y, so the sign of the returned z matters.
    float depth = std::abs(v.z) > 1e-7f ? v.z : 1e-7f;
    Vec2 ndc(v.x / (depth * tanHalf * aspect), v.y / (depth * tanHalf));
    Vec2 pixels = (ndc + 1.0f) * 0.5f * screenSize;
    return {pixels.x, pixels.y, v.z};
}

glm::mat4 Camera::worldToView() const {
    glm::mat4 cameraToWorld = composeTrs(node().position(), node().rotation(), Vec3(1.0f));
    return glm::inverse(cameraToWorld);
}

glm::mat4 Camera::viewToClip(float aspect) const {
    // glm::perspective looks down -z, this view space along +z, so z is negated first.
    glm::mat4 flipZ = glm::scale(glm::mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f));
    float verticalView = 2.0f * std::atan(tanHalfVerticalView(aspect));
    return glm::perspective(verticalView, aspect, nearClip, farClip) * flipZ;
}

// Keeping the horizontal half-width tan(fov / 2) * minAspect on narrower screens.
float Camera::tanHalfVerticalView(float aspect) const {
    float tanHalf = std::tan(0.5f * fieldOfView * kDegToRad);
    // With minAspect 0.5 and aspect 0.4 the tangent grows by 1.25, and 1.25 * 0.4 gives back the
    // 0.5.
    if (minAspect > 0.0f && aspect > 0.0f && aspect < minAspect)
        tanHalf *= minAspect / aspect;
    return tanHalf;
}

}  // namespace eng
