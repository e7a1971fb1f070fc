/*
 * Keeps a renderer listed in its scene's RenderRegistry and resolves its mesh and texture to
 * RenderLibrary ids. Each id is cached beside the value it was looked up for, so an edited
 * description or path is noticed on the next call.
 */
#include "engine/render/MeshRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/render/RenderLibrary.h"
#include "engine/render/RenderRegistry.h"
#include "engine/scene/Node.h"

namespace eng {

void MeshRenderer::created() {
    scene().service<RenderRegistry>().add(this);
}

void MeshRenderer::removed() {
    RenderRegistry::leave(scene(), this);
}

int MeshRenderer::meshId() {
    if (meshId_ < 0 || !(builtDesc_ == mesh)) {
        meshId_ = RenderLibrary::shared().meshId(mesh);
        builtDesc_ = mesh;
    }
    return meshId_;
}

int MeshRenderer::textureId() {
    if (textureId_ < 0 || texturePath_ != material.texture) {
        textureId_ = RenderLibrary::shared().textureId(material.texture);
        texturePath_ = material.texture;
    }
    return textureId_;
}

namespace {

// The first three columns are the scaled axes; taking the longest keeps the sphere large enough
// under uneven scale, so (1, 3, 2) gives 3.
float maxScale(const glm::mat4& m) {
    return std::sqrt(std::max({glm::dot(Vec3(m[0]), Vec3(m[0])), glm::dot(Vec3(m[1]), Vec3(m[1])),
                               glm::dot(Vec3(m[2]), Vec3(m[2]))}));
}

}  // namespace

MeshRenderer::Bounds MeshRenderer::worldBounds() {
    return boundsAt(node().localToWorld(), meshId());
}

MeshRenderer::Bounds MeshRenderer::boundsAt(const glm::mat4& model, int meshId) {
    const MeshData& data = RenderLibrary::shared().mesh(meshId);
    if (data.indices.empty())
        return {Vec3(model[3]), 0.0f};
    // The radius is measured about the mesh's origin, which `model` moves to its fourth column.
    return {Vec3(model[3]), data.boundingRadius * maxScale(model)};
}

}  // namespace eng
