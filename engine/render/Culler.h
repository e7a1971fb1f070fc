#pragma once
// A component that knows what cannot be seen. Just before the renderer plans a frame it hands every active
// culler the frame's view; a culler hides the mesh renderers that nothing in that view can see
// (MeshRenderer::hideIn), for that frame only. A renderer that no culler hides in a frame is drawn as
// usual, so a culler that stops running, or a switched-off culling, shows everything again.
//
// The engine knows nothing of what hides what: the game derives from Culler where it does (a planet
// knows that its inner shells lie behind intact outer ones).

#include <cstdint>

#include "engine/math/Math.h"
#include "engine/scene/Component.h"

namespace eng {

// The view of the frame being planned.
struct CullView {
    uint64_t frame = 0;  // different for every planned frame
    Vec3 eye{0.0f};      // the camera's world position
    Vec4 frustum[6]{};   // planes, normals inwards and of unit length

    // False when the sphere lies wholly outside the frustum.
    bool sees(const Vec3& center, float radius) const;
};

class Culler : public Component {
  public:
    void created() override;
    void removed() override;

    virtual void cull(const CullView& view) = 0;
};

}  // namespace eng
