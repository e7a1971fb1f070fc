#pragma once
// Builds the procedural meshes that content describes (see MeshDesc.h).

#include <string>

#include "engine/render/MeshData.h"
#include "engine/render/MeshDesc.h"

namespace eng {

class MeshBuilder {
  public:
    // The mesh for `desc`. An unknown kind or a size that makes no shape gives an empty mesh and `error`
    // says why.
    static MeshData build(const MeshDesc& desc, std::string* error = nullptr);
    static bool isKnownKind(const std::string& kind);
};

}  // namespace eng
