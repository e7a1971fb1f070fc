#pragma once
// How a procedural mesh is described in content, as a record inside a MeshRenderer:
//   "mesh": { "kind": "hexPrism", "topRadius": 0.5, "bottomRadius": 0.5, "height": 1, "bevel": 0.05 }
// Kinds: hexPrism, pentaPrism, hexFrustum, pentaFrustum (radii, height, bevel), box (size), cylinder,
// cone, sphere, capsule (radius, height, segments), quad (size.x by size.y, facing -z).
// Every mesh is centred on its node's origin with y up. Equal descriptions share one built mesh.

#include <string>

#include "engine/math/Math.h"
#include "engine/scene/Fields.h"

namespace eng {

struct MeshDesc {
    std::string kind = "box";
    float radius = 0.5f;
    float topRadius = -1.0f;     // < 0: radius
    float bottomRadius = -1.0f;  // < 0: radius
    float height = 1.0f;
    float bevel = 0.0f;
    Vec3 size{1.0f};
    int segments = 0;  // 0: a default that suits the kind

    void describe(Fields& f) {
        f.field("kind", kind);
        f.field("radius", radius);
        f.field("topRadius", topRadius);
        f.field("bottomRadius", bottomRadius);
        f.field("height", height);
        f.field("bevel", bevel);
        f.field("size", size);
        f.field("segments", segments);
    }

    bool operator==(const MeshDesc&) const = default;
};

}  // namespace eng
