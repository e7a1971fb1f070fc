/*
 * Lists the image in its scene's RenderRegistry when created and withdraws it when removed.
 */
#include "engine/render/ScreenImage.h"

#include "engine/render/RenderRegistry.h"

namespace eng {

void ScreenImage::created() {
    scene().service<RenderRegistry>().add(this);
}

void ScreenImage::removed() {
    RenderRegistry::leave(scene(), this);
}

}  // namespace eng
