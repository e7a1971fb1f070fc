/*
 * Keeps the text listed in its scene's RenderRegistry from created() until removed().
 */
#include "engine/render/TextMesh.h"

#include "engine/render/RenderRegistry.h"

namespace eng {

void TextMesh::created() {
    scene().service<RenderRegistry>().add(this);
}

void TextMesh::removed() {
    RenderRegistry::leave(scene(), this);
}

}  // namespace eng
