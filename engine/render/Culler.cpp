/*
 * Tests spheres against the frame's frustum and keeps a culler listed in the scene's
 * RenderRegistry from creation to removal.
 */
#include "engine/render/Culler.h"

#include "engine/render/RenderRegistry.h"

namespace eng {

bool CullView::sees(const Vec3& center, float radius) const {
    // Unit normals make the left side a signed distance, negative outside.
    for (const Vec4& plane : frustum)
        if (glm::dot(Vec3(plane), center) + plane.w < -radius)
            return false;
    return true;
}

void Culler::created() {
    scene().service<RenderRegistry>().add(this);
}

void Culler::removed() {
    RenderRegistry::leave(scene(), this);
}

}  // namespace eng
