#pragma once
// The render assets every renderer shares: built meshes (one per distinct description) and texture
// names, both as small integer ids. Class-level, so that the CPU batcher, the GL side, tools and tests
// agree on ids. Pure CPU: it works headless.

#include <map>
#include <string>
#include <vector>

#include "engine/render/MeshData.h"
#include "engine/render/MeshDesc.h"

namespace eng {

class RenderLibrary {
  public:
    static RenderLibrary& shared();

    // The id of the mesh built from `desc`, building it on first use. A description that makes no shape
    // logs one error and gets an empty mesh.
    int meshId(const MeshDesc& desc);
    const MeshData& mesh(int id) const { return meshes_[static_cast<size_t>(id)]; }
    size_t meshCount() const { return meshes_.size(); }

    // Texture paths (content-relative) as ids; 0 is "no texture".
    int textureId(const std::string& path);
    const std::string& texturePath(int id) const { return textures_[static_cast<size_t>(id)]; }

  private:
    RenderLibrary();
    static std::string keyOf(const MeshDesc& desc);

    std::map<std::string, int> meshIds_;
    std::vector<MeshData> meshes_;
    std::map<std::string, int> textureIds_;
    std::vector<std::string> textures_;
};

}  // namespace eng
