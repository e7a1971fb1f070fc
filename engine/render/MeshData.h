#pragma once
// A built mesh on the CPU: flat vertex and index lists, ready to upload. Triangles are listed so that
// cross(b - a, c - a) points out of the surface (the world is left-handed: seen from outside they turn
// clockwise).

#include <cstdint>
#include <vector>

#include "engine/math/Math.h"

namespace eng {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    float boundingRadius = 0.0f;  // of a sphere about the origin that holds every vertex

    int triangleCount() const { return static_cast<int>(indices.size() / 3); }
};

}  // namespace eng
