#pragma once
// Draws a procedural mesh with a material at its node's pose. Renderers that share a mesh description
// and a texture are drawn together in one instanced call whatever their colours.
//   { "type": "MeshRenderer", "mesh": { "kind": "hexPrism", "height": 1, "bevel": 0.05 },
//     "material": { "color": "#6cc644", "emission": "#000000", "opacity": 1 } }

#include <cstdint>

#include "engine/render/Material.h"
#include "engine/render/MeshDesc.h"
#include "engine/scene/Component.h"

namespace eng {

class MeshRenderer : public ComponentOf<MeshRenderer> {
  public:
    static constexpr const char* kTypeName = "MeshRenderer";

    MeshDesc mesh;
    Material material;

    void describe(Fields& f) override {
        f.field("mesh", mesh);
        f.field("material", material);
    }
    void created() override;
    void removed() override;

    // Ids in the shared RenderLibrary; looked up again only when the description or texture changed.
    int meshId();
    int textureId();

    // The sphere round what it draws, in world space; radius 0 for a mesh with nothing to draw or a node
    // scaled to nothing.
    struct Bounds {
        Vec3 center{0.0f};
        float radius = 0.0f;
    };
    Bounds worldBounds();
    // The same for mesh `meshId` placed by `model`, for a caller that has both at hand.
    static Bounds boundsAt(const glm::mat4& model, int meshId);

    // A culler's word that nothing can see it in the frame `frame` (CullView::frame); it is drawn again in
    // any frame nobody says so.
    void hideIn(uint64_t frame) { hiddenIn_ = frame; }
    bool hiddenIn(uint64_t frame) const { return hiddenIn_ == frame; }

  private:
    MeshDesc builtDesc_;
    int meshId_ = -1;
    std::string texturePath_;
    int textureId_ = -1;
    uint64_t hiddenIn_ = 0;
};

}  // namespace eng
