#include "engine/render/MeshRenderer.h"

#include "engine/render/RenderLibrary.h"
#include "engine/render/RenderRegistry.h"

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

}  // namespace eng
