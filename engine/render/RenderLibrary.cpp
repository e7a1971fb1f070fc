#include "engine/render/RenderLibrary.h"

#include "engine/platform/Log.h"
#include "engine/render/MeshBuilder.h"

namespace eng {

RenderLibrary& RenderLibrary::shared() {
    static RenderLibrary library;
    return library;
}

RenderLibrary::RenderLibrary() {
    textures_.push_back({});
    textureIds_[{}] = 0;
}

// The numbers' bytes rather than their text: every renderer of a planet's blocks asks for its mesh as the
// planet builds, and formatting eight numbers cost more than the rest of the lookup.
std::string RenderLibrary::keyOf(const MeshDesc& d) {
    const float numbers[] = {d.radius, d.topRadius, d.bottomRadius, d.height,
                             d.bevel,  d.size.x,    d.size.y,       d.size.z};
    std::string key = d.kind;
    key.push_back('|');
    key.append(reinterpret_cast<const char*>(numbers), sizeof numbers);
    key.append(reinterpret_cast<const char*>(&d.segments), sizeof d.segments);
    return key;
}

int RenderLibrary::meshId(const MeshDesc& desc) {
    std::string key = keyOf(desc);
    auto it = meshIds_.find(key);
    if (it != meshIds_.end())
        return it->second;
    std::string error;
    MeshData data = MeshBuilder::build(desc, &error);
    if (!error.empty())
        Log::error("mesh " + error);
    int id = static_cast<int>(meshes_.size());
    meshes_.push_back(std::move(data));
    meshIds_[key] = id;
    return id;
}

int RenderLibrary::textureId(const std::string& path) {
    auto it = textureIds_.find(path);
    if (it != textureIds_.end())
        return it->second;
    int id = static_cast<int>(textures_.size());
    textures_.push_back(path);
    textureIds_[path] = id;
    return id;
}

}  // namespace eng
