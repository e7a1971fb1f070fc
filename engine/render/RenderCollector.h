#pragma once
// The CPU half of the renderer: finds what the scene's main camera sees, groups mesh renderers into
// instanced batches (by mesh, texture and blending; colours travel per instance), lays out world text,
// particles, screen images and the overlay as quads, and counts the frame. Needs no GL, so headless runs
// report the same figures and the benchmark measures it alone.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/render/Culler.h"
#include "engine/render/Font.h"
#include "engine/render/MeshData.h"
#include "engine/render/RenderFrame.h"

namespace eng {

class Scene;
class Camera;
struct OverlayItem;

class RenderCollector {
  public:
    // `contentRoot` is where picture paths are looked up (for their sizes).
    explicit RenderCollector(std::string contentRoot);
    ~RenderCollector();

    const RenderFrame& collect(Scene& scene, Vec2 screenSize);
    const RenderFrame& frame() const { return frame_; }
    // The view the cullers were handed for the last frame.
    const CullView& view() const { return view_; }
    const FrameStats& stats() const { return frame_.stats; }

    // Off: no culler runs and every mesh renderer in the frustum is drawn (to compare pictures and frame
    // rates with what culling leaves out). On by default.
    void setCulling(bool on) { culling_ = on; }
    bool culling() const { return culling_; }
    // Off: no mesh is merged (see MergedBatch), each batch is drawn instanced, to compare pictures.
    void setMerging(bool on) { merging_ = on; }

    Font& font();
    const std::string& contentRoot() const { return contentRoot_; }

    // Pixel size overlay text of `pixels` is baked at.
    static int bakeSizeFor(float pixels);
    // Pixel size world text is baked at.
    static constexpr int kWorldTextPixels = 64;
    // An opaque batch with fewer instances than this, and few vertices in all, is merged (see MergedBatch).
    static constexpr size_t kMergeInstances = 4;
    static constexpr size_t kMergeVertices = 2048;

  private:
    void collectCamera(Scene& scene);
    void runCullers(Scene& scene);
    void collectMeshes(Scene& scene);
    void collectWorldText(Scene& scene);
    void collectParticles(Scene& scene);
    void collectScreenImages(Scene& scene, bool overScene);
    void collectOverlay(Scene& scene);
    void count();

    MeshBatch& batchFor(int meshId, int textureId, bool transparent);
    void mergeSmallBatches();
    // The place in making_ of a merged batch with room for `parts` more parts showing `textureId`,
    // listed if this frame has none yet.
    size_t mergedFor(int textureId, size_t parts);
    MergedBatch& mergedAt(size_t index);
    void beginDraw(QuadPass pass, int textureId);
    void addQuad(const Vec3 corners[4], const Vec2 uvs[4], const Vec4& color, const Vec4& params,
                 const Vec4 extras[4]);
    void addScreenRect(Vec2 min, Vec2 max, const Vec4& color, float radius, int textureId, Vec2 uvMin,
                       Vec2 uvMax, const Vec4* vertexColors = nullptr);
    void addScreenText(const OverlayItem& item);
    float screenDepth() const;
    Vec2 imageSize(int textureId);

    std::string contentRoot_;
    std::unique_ptr<Font> font_;
    RenderFrame frame_;
    CullView view_{};
    bool culling_ = true;
    bool merging_ = true;
    static std::atomic<uint64_t> lastViewFrame_;
    Quat cameraRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 cameraRight_{1.0f, 0.0f, 0.0f};
    Vec3 cameraUp_{0.0f, 1.0f, 0.0f};
    std::vector<std::unique_ptr<MeshBatch>> batchPool_;
    size_t batchesUsed_ = 0;
    std::vector<std::unique_ptr<MergedBatch>> mergedPool_;  // by place in the frame's list
    // What each merged batch of the frame is made of: its picture, the mesh of each part (what its
    // corners depend on) and where the parts stand. Kept to reuse their room; the first makingUsed_
    // are this frame's.
    struct MergedMaking {
        int textureId = 0;
        std::vector<int> meshes;
        std::vector<MergedPart> parts;
    };
    std::vector<MergedMaking> making_;
    size_t makingUsed_ = 0;
    std::vector<std::vector<int>> lastMeshes_;  // what the corners at each place of the pool were made of
    static std::atomic<uint64_t> lastMergedVersion_;
    std::map<int, Vec2> imageSizes_;
    std::map<int, int> pictureSlots_;  // each screen picture's slot in a quad draw, once it had one
    int nextPictureSlot_ = 0;
    std::vector<GlyphQuad> glyphScratch_;
};

}  // namespace eng
