#pragma once
// Draws a procedural mesh with a material at its node's pose. Renderers that share a mesh description
// and a texture are drawn together in one instanced call whatever their colours.
//   { "type": "MeshRenderer", "mesh": { "kind": "hexPrism", "height": 1, "bevel": 0.05 },
//     "material": { "color": "#6cc644", "emission": "#000000", "opacity": 1 } }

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

  private:
    MeshDesc builtDesc_;
    int meshId_ = -1;
    std::string texturePath_;
    int textureId_ = -1;
};

}  // namespace eng
