#pragma once
// One frame as the CPU side planned it: camera and light, mesh batches with their instances, and the
// quads (background, world text and particles, screen images, the overlay) in one vertex list with the
// draws that use it. The GL side uploads and draws exactly this, so the counts hold headless as well.

#include <array>
#include <cstddef>
#include <vector>

#include <glm/glm.hpp>

#include "engine/math/Math.h"
#include "engine/render/FrameStats.h"

namespace eng {

struct InstanceData {
    glm::mat4 model;
    Vec4 color;
    Vec4 emission;  // w: 1 when the batch's picture is shown, so that no uniform need say so per draw
};

// Renderers that share mesh, texture and blending: one instanced draw.
struct MeshBatch {
    int meshId = -1;
    int textureId = 0;
    bool transparent = false;
    std::vector<InstanceData> instances;
};

// A corner of a mesh in a merged batch, as the mesh has it, with the place of its part in the batch's
// list counted from 1 (0 is what an instanced corner reads: no part).
struct MergedVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
    float part = 0.0f;
};

// Where a merged part stands and how it looks, as the vertex shader reads it: the rows of its model
// matrix (whose fourth row is always 0 0 0 1), its colour, and its emission with w 1 when the part shows
// the batch's picture.
struct MergedPart {
    Vec4 rows[3]{Vec4(0.0f), Vec4(0.0f), Vec4(0.0f)};
    Vec4 color{1.0f};
    Vec4 emission{0.0f};
};

// Opaque meshes drawn only once or twice in the frame (a miner's parts, a few props) would each cost a
// draw of their own; they are drawn together, one draw for up to kMaxParts parts that show at most one
// picture. Their corners stay as the meshes have them, so the GPU's copy is made again only when the
// list of meshes changes; where each part stands goes up each frame as a small uniform array.
struct MergedBatch {
    static constexpr size_t kMaxParts = 40;  // 5 vectors each: well inside the 256 a GPU has at least
    int textureId = 0;
    int instanceCount = 0;
    std::vector<MergedVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<MergedPart> parts;  // this frame's, in the order the corners name them
    // Names the corners and indices: one planned with the version of a batch planned before, at the
    // same place in its frame's list, holds the same, so a GPU copy of them can stay. 0 names nothing.
    uint64_t version = 0;
};

// Quad corner. `params.w` selects what the quad shader draws:
//   0 rounded rectangle: params (half width, half height, corner radius), extra.xy the corner's offset
//     from the rectangle's centre;
//   1 picture: as 0, uv the texture coordinates, extra.z the slot of the draw's picture it shows;
//   2 distance-field text: params (outline width in atlas pixels, atlas pixels per unit of the texel
//     value), extra the outline colour, uv the atlas coordinates;
//   3 particle: params.x 1 for additive light, uv in [-1, 1] across the sprite.
struct QuadVertex {
    Vec3 position;
    Vec2 uv;
    Vec4 color;
    Vec4 params;
    Vec4 extra;
};

enum class QuadPass { Background, World, OverScene, Overlay };

// A draw of quads in a row. Each picture its quads show has a slot (a texture unit of its own), so that
// the pictures of a screen's buttons and icons are drawn together.
struct QuadDraw {
    static constexpr int kPictures = 14;  // with the text atlas, the 16 units a fragment shader has at least
    QuadPass pass = QuadPass::Overlay;
    size_t firstQuad = 0;
    size_t quadCount = 0;
    std::array<int, kPictures> pictures{};  // by slot; 0: none

    // The slot showing `textureId`; -1 when none does.
    int slotOf(int textureId) const {
        for (int slot = 0; slot < kPictures; ++slot)
            if (pictures[static_cast<size_t>(slot)] == textureId)
                return slot;
        return -1;
    }
};

struct RenderFrame {
    Vec2 screenSize{1.0f};
    bool hasCamera = false;
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::mat4 viewProjection{1.0f};
    Vec3 cameraPosition{0.0f};
    Vec4 clearColor{0.0f, 0.0f, 0.0f, 1.0f};

    Vec3 lightDirection{0.0f, -1.0f, 0.0f};  // the way the light travels
    Vec3 lightColor{1.0f};                   // times its intensity
    Vec3 ambientColor{0.3f};

    std::vector<MeshBatch*> opaque;
    std::vector<MeshBatch*> transparent;
    std::vector<MergedBatch*> merged;  // drawn with the opaque batches

    std::vector<QuadVertex> quadVertices;  // four per quad
    std::vector<QuadDraw> quadDraws;       // in drawing order within each pass

    FrameStats stats;

    size_t quadCount() const { return quadVertices.size() / 4; }
};

}  // namespace eng
