/*
 * Turns a scene into the lists of one RenderFrame, rebuilt by each collect(): mesh batches, merged
 * batches and quads. Camera data comes first, because the cullers, the frustum test, world text
 * and particles read it from view_ and the camera members; merging follows once the batches are
 * full, and counting comes last. Quads are written in two steps: beginDraw() picks or opens a
 * draw, then addQuad() or addScreenRect() appends to whichever draw is last. The frame holds plain
 * pointers into pools owned by the collector, so what collect() returns is good only until the
 * next call and while the collector lives.
 */
#include "engine/render/RenderCollector.h"

#include "engine/platform/LateContent.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "engine/render/Camera.h"
#include "engine/render/Culler.h"
#include "engine/render/Image.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Overlay.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderLibrary.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/ScreenImage.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace eng {

namespace {

// These go into params.w of every quad corner, where the quad shader chooses its branch by them,
// so they must stay in step with the list at QuadVertex.
constexpr float kRectMode = 0.0f;
constexpr float kImageMode = 1.0f;
constexpr float kTextMode = 2.0f;
constexpr float kParticleMode = 3.0f;

Vec3 rgb(const Vec4& c) {
    return {c.x, c.y, c.z};
}

// Gives -1 for left, 1 for right and 0 for anything else, which is centred; Font::layout takes the
// alignment in this form.
int alignSign(TextAlign align) {
    return align == TextAlign::Left ? -1 : align == TextAlign::Right ? 1 : 0;
}

}  // namespace

RenderCollector::RenderCollector(std::string contentRoot) : contentRoot_(std::move(contentRoot)) {}

RenderCollector::~RenderCollector() = default;

// Made at the first call, so a collector that never meets text never creates a font. Code that
// only wants to tend an existing font tests font_ instead of calling this.
Font& RenderCollector::font() {
    if (!font_) {
        font_ = std::make_unique<Font>(contentRoot_ + "/fonts");
#ifdef __EMSCRIPTEN__
        // A frame on a phone has a few milliseconds to spare at most; text that grows bakes more.
        font_->setBakeBudget(0.003);
#endif
    }
    return *font_;
}

const RenderFrame& RenderCollector::collect(Scene& scene, Vec2 screenSize) {
    // At least one pixel each way, because the aspect divides by the height: a window of 0 by 0 is
    // planned as 1 by 1.
    frame_.screenSize = glm::max(screenSize, Vec2(1.0f));
    frame_.opaque.clear();
    frame_.transparent.clear();
    frame_.quadVertices.clear();
    frame_.quadDraws.clear();
    frame_.merged.clear();
    // Only the batches handed out last frame hold instances. Clearing them keeps their memory, so
    // a steady scene soon stops allocating.
    for (size_t i = 0; i < batchesUsed_; ++i)
        batchPool_[i]->instances.clear();
    batchesUsed_ = 0;
    if (font_)
        font_->beginFrame();

    // Runs before everything else: it sets hasCamera, view_ and the camera's axes. Its gradient
    // quad also has to precede the background images, which share its pass and are drawn over it.
    collectCamera(scene);
    collectScreenImages(scene, false);
    // Without a camera the world is left out, but screen images and the overlay are still planned,
    // so a menu can show with no camera in the scene.
    if (frame_.hasCamera) {
        runCullers(scene);
        collectMeshes(scene);
        // Has to wait for all meshes, since whether a batch is small is known only once its last
        // instance is in.
        mergeSmallBatches();
        collectWorldText(scene);
        collectParticles(scene);
    }
    collectScreenImages(scene, true);
    collectOverlay(scene);
    count();
    return frame_;
}

// Without a main camera this returns early, with a black clear colour; the matrices and the light
// then still hold an earlier frame's values, so hasCamera must be asked before they are used.
void RenderCollector::collectCamera(Scene& scene) {
    Camera* camera = Camera::main(scene);
    frame_.hasCamera = camera != nullptr;
    frame_.clearColor = Vec4(0.0f, 0.0f, 0.0f, 1.0f);
    if (!camera)
        return;
    float aspect = frame_.screenSize.x / frame_.screenSize.y;
    frame_.view = camera->worldToView();
    frame_.projection = camera->viewToClip(aspect);
    frame_.viewProjection = frame_.projection * frame_.view;
    frame_.cameraPosition = camera->node().position();
    frame_.clearColor = camera->clearColor;
    Quat rotation = camera->node().rotation();
    cameraRotation_ = rotation;
    cameraRight_ = rotation * kRight;
    cameraUp_ = rotation * kUp;

    const glm::mat4& m = frame_.viewProjection;
    // glm stores columns first, so row i is gathered across the four columns. In clip space a
    // visible point has x, y and z between -w and w; row(3) + row(0) is the plane for x >= -w,
    // row(3) - row(0) the one for x <= w, and so on, each positive on its inner side.
    auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    Vec4 planes[6] = {row(3) + row(0), row(3) - row(0), row(3) + row(1),
                      row(3) - row(1), row(3) + row(2), row(3) - row(2)};
    // Divided by the length of its normal, a plane gives a point's distance in world units, which
    // can be compared with the radius of a bounding sphere.
    for (int i = 0; i < 6; ++i)
        view_.frustum[i] = planes[i] / glm::length(Vec3(planes[i]));
    view_.eye = frame_.cameraPosition;

    if (camera->gradient) {
        // In the corner order of addScreenRect: bottom left, bottom right, top right, top left.
        // They replace the white passed as the single colour.
        Vec4 colors[4] = {camera->gradientBottom, camera->gradientBottom, camera->gradientTop,
                          camera->gradientTop};
        beginDraw(QuadPass::Background, 0);
        addScreenRect({0.0f, 0.0f}, frame_.screenSize, Vec4(1.0f), 0.0f, 0, {0, 0}, {1, 1}, colors);
    }

    if (Light* light = Light::main(scene)) {
        frame_.lightDirection = glm::normalize(light->node().forward());
        frame_.lightColor = rgb(light->color) * light->intensity;
        frame_.ambientColor = rgb(light->ambientColor);
    } else {
        // A scene with no main light still gets a slanting white one and some ambient, so its
        // meshes are not black.
        frame_.lightDirection = glm::normalize(Vec3(0.3f, -1.0f, 0.5f));
        frame_.lightColor = Vec3(1.0f);
        frame_.ambientColor = Vec3(0.35f);
    }
}

// Finds this frame's batch for the key or takes the next one from the pool and lists it in the
// frame. The pool holds pointers, so a batch stays where it is when the pool grows, and the
// addresses already listed in frame_ remain valid.
MeshBatch& RenderCollector::batchFor(int meshId, int textureId, bool transparent) {
    // Neighbouring renderers usually share a batch: look at the newest first.
    for (size_t i = batchesUsed_; i-- > 0;) {
        MeshBatch& b = *batchPool_[i];
        if (b.meshId == meshId && b.textureId == textureId && b.transparent == transparent)
            return b;
    }
    if (batchesUsed_ == batchPool_.size())
        batchPool_.push_back(std::make_unique<MeshBatch>());
    MeshBatch& b = *batchPool_[batchesUsed_++];
    b.meshId = meshId;
    b.textureId = textureId;
    b.transparent = transparent;
    b.instances.clear();
    (transparent ? frame_.transparent : frame_.opaque).push_back(&b);
    return b;
}

// Each planned frame gets a view of its own, so what a culler hid in an earlier frame shows again unless
// it is hidden anew. The numbers are shared by every collector: one that plans the same scene as another
// (a benchmark's second plan, a test's) never takes the other's word for what is hidden.
std::atomic<uint64_t> RenderCollector::lastViewFrame_{0};

void RenderCollector::runCullers(Scene& scene) {
    // Counted up even with culling off, so that what was hidden while it was on shows again at
    // once.
    view_.frame = ++lastViewFrame_;
    if (!culling_)
        return;
    for (Culler* culler : scene.service<RenderRegistry>().cullers)
        if (culler->isActiveAndEnabled())
            culler->cull(view_);
}

void RenderCollector::collectMeshes(Scene& scene) {
    // The batch of the renderer before, tried first: a run of equal renderers needs no search of
    // the pool at all.
    MeshBatch* last = nullptr;
    for (MeshRenderer* renderer : scene.service<RenderRegistry>().meshes) {
        if (!renderer->isActiveAndEnabled() || renderer->hiddenIn(view_.frame))
            continue;
        // Each renderer's pose and mesh are looked up once a frame: the pose walks up its parents.
        const int meshId = renderer->meshId();
        const glm::mat4& model = renderer->node().localToWorld();
        // A node scaled to nothing draws nothing (and its normals could not be turned).
        const MeshRenderer::Bounds bounds = MeshRenderer::boundsAt(model, meshId);
        if (bounds.radius <= 0.0f || !view_.sees(bounds.center, bounds.radius))
            continue;
        const Material& material = renderer->material;
        int textureId = renderer->textureId();
        bool transparent = material.transparent();
        MeshBatch* batch = last;
        if (!batch || batch->meshId != meshId || batch->textureId != textureId ||
            batch->transparent != transparent)
            batch = &batchFor(meshId, textureId, transparent);
        last = batch;
        Vec4 color = material.color;
        // Opacity travels in the instance's alpha, so renderers that differ only in colour or
        // opacity can still share a batch, as long as their materials agree on being transparent.
        color.a *= material.opacity;
        batch->instances.push_back(
            {model, color, Vec4(rgb(material.emission), textureId != 0 ? 1.0f : 0.0f)});
    }
    // Transparent instances far to near, so that nearer ones blend over farther ones.
    Vec3 eye = frame_.cameraPosition;
    // Squared distances sort the same as distances and need no square root; column 3 of the model
    // matrix is the instance's position. The sort works within a batch, while the batches keep the
    // order in which they were first met.
    for (MeshBatch* batch : frame_.transparent)
        std::sort(batch->instances.begin(), batch->instances.end(),
                  [&](const InstanceData& a, const InstanceData& b) {
                      Vec3 da = Vec3(a.model[3]) - eye;
                      Vec3 db = Vec3(b.model[3]) - eye;
                      return glm::dot(da, da) > glm::dot(db, db);
                  });
}

namespace {
// Turns glm's columns into the three rows the shader wants. The fourth row of a model matrix is
// constant, so leaving it out makes a part five vectors instead of six.
MergedPart mergedPart(const InstanceData& instance) {
    const glm::mat4& m = instance.model;
    MergedPart part;
    for (int row = 0; row < 3; ++row)
        part.rows[row] = Vec4(m[0][row], m[1][row], m[2][row], m[3][row]);
    part.color = instance.color;
    part.emission = instance.emission;
    return part;
}
}  // namespace

// Parts without a picture fit any merged batch with room; a part with one goes where that picture or
// none is shown.
size_t RenderCollector::mergedFor(int textureId, size_t parts) {
    // First fit, in the order the batches were begun. With picture 7, a batch that shows no
    // picture yet or already shows 7 will do, one that shows 9 will not. `parts` is below
    // kMergeInstances, so a newly begun batch has room for it.
    for (size_t index = 0; index < makingUsed_; ++index) {
        const MergedMaking& making = making_[index];
        if (making.parts.size() + parts <= MergedBatch::kMaxParts &&
            (textureId == 0 || making.textureId == 0 || making.textureId == textureId))
            return index;
    }
    // Growing the list may move its elements, which is why an index is returned and not a
    // reference.
    if (making_.size() == makingUsed_)
        making_.emplace_back();
    MergedMaking& making = making_[makingUsed_];
    making.textureId = 0;
    making.meshes.clear();
    making.parts.clear();
    return makingUsed_++;
}

// Moves the parts of small opaque batches into merged ones and takes those batches off the opaque
// list, so that nothing is drawn twice.
void RenderCollector::mergeSmallBatches() {
    RenderLibrary& library = RenderLibrary::shared();
    makingUsed_ = 0;
    // The predicate does the moving as well as the deciding, which works because it runs once for
    // each batch. Three instances of a mesh with 600 vertices make 1800 and are merged; three with
    // 700 make 2100, over kMergeVertices, and stay instanced, as does any batch of four or more.
    std::erase_if(frame_.opaque, [&](MeshBatch* batch) {
        const MeshData& mesh = library.mesh(batch->meshId);
        if (!merging_ || batch->instances.size() >= kMergeInstances ||
            batch->instances.size() * mesh.vertices.size() > kMergeVertices)
            return false;
        MergedMaking& making = making_[mergedFor(batch->textureId, batch->instances.size())];
        // mergedFor has made sure that the merged batch shows this picture or none, so no other
        // picture is displaced. Parts without one leave it alone.
        if (batch->textureId != 0)
            making.textureId = batch->textureId;
        for (const InstanceData& instance : batch->instances) {
            // The two lists grow together: entry i of both is the same part, and its corners will
            // carry the number i + 1.
            making.meshes.push_back(batch->meshId);
            making.parts.push_back(mergedPart(instance));
        }
        batch->instances.clear();
        return true;
    });
    for (size_t index = 0; index < makingUsed_; ++index)
        frame_.merged.push_back(&mergedAt(index));
}

// The merged batch at `index` of this frame's list. Its corners depend only on the meshes of its parts,
// which most frames are those of the last frame's batch at its place: those corners (still in the pool)
// and their version stay, and only where the parts stand is new.
MergedBatch& RenderCollector::mergedAt(size_t index) {
    if (mergedPool_.size() <= index)
        mergedPool_.push_back(std::make_unique<MergedBatch>());
    MergedBatch& merged = *mergedPool_[index];
    // Kept as long as the pool, place by place, so that each list of meshes belongs to the corners
    // held at the same index.
    if (lastMeshes_.size() <= index)
        lastMeshes_.resize(index + 1);
    const MergedMaking& made = making_[index];
    merged.textureId = made.textureId;
    merged.parts.assign(made.parts.begin(), made.parts.end());
    merged.instanceCount = static_cast<int>(made.parts.size());
    std::vector<int>& last = lastMeshes_[index];
    // Version 0 means the corners were never built. Otherwise an unchanged list, say meshes 3, 3,
    // 5 in both frames, keeps corners and version, and only the parts copied above are new. The
    // order counts too: 3, 5, 3 is built again.
    if (merged.version != 0 && last == made.meshes)
        return merged;
    last = made.meshes;
    // Counted across all collectors, so two of them never give the same version to different
    // corners.
    merged.version = ++lastMergedVersion_;
    merged.vertices.clear();
    merged.indices.clear();
    RenderLibrary& library = RenderLibrary::shared();
    for (size_t part = 0; part < made.meshes.size(); ++part) {
        const MeshData& mesh = library.mesh(made.meshes[part]);
        // A mesh's indices count from its own first corner and have to be shifted to where its
        // corners begin here. If the first mesh has 24 corners, index 5 of the second becomes 29,
        // and its corners carry part number 2.
        const uint32_t first = static_cast<uint32_t>(merged.vertices.size());
        const float number = static_cast<float>(part + 1);
        for (const MeshVertex& v : mesh.vertices)
            merged.vertices.push_back({v.position, v.normal, v.uv, number});
        for (uint32_t i : mesh.indices)
            merged.indices.push_back(first + i);
    }
    return merged;
}

std::atomic<uint64_t> RenderCollector::lastMergedVersion_{0};

// Quads without a picture fit any draw of their pass. A picture keeps its slot from draw to draw and
// frame to frame, so that its texture stays bound; where another holds that slot in the pass's last
// draw it takes a free one (its slot from then on), and only once all are taken starts a new draw.
void RenderCollector::beginDraw(QuadPass pass, int textureId) {
    // Only the last draw can be added to, since a draw covers quads in a row; one of another pass
    // ends the run. The pointer must not be used after quadDraws has grown.
    QuadDraw* last = !frame_.quadDraws.empty() && frame_.quadDraws.back().pass == pass
                         ? &frame_.quadDraws.back()
                         : nullptr;
    if (textureId == 0) {
        if (!last)
            frame_.quadDraws.push_back({pass, frame_.quadCount(), 0, {}});
        return;
    }
    // A picture seen for the first time is given the next slot in turn, wrapping after kPictures:
    // with 14 slots the fifteenth picture starts at slot 0 again. For a known picture try_emplace
    // changes nothing.
    auto [known, added] = pictureSlots_.try_emplace(textureId, nextPictureSlot_);
    if (added)
        nextPictureSlot_ = (nextPictureSlot_ + 1) % QuadDraw::kPictures;
    // A reference into the map, so assigning a free slot below is what makes the picture keep it.
    int& slot = known->second;
    if (last) {
        int& held = last->pictures[static_cast<size_t>(slot)];
        if (held == 0 || held == textureId) {
            held = textureId;
            return;
        }
        // Picture id 0 marks an empty slot, so looking up 0 finds the first free one, or -1 when
        // all are taken.
        const int free = last->slotOf(0);
        if (free >= 0) {
            slot = free;
            last->pictures[static_cast<size_t>(free)] = textureId;
            return;
        }
    }
    // Reached when the pass has no draw to continue or its last draw is full. The new draw starts
    // at the next quad to be added and puts the picture in its remembered slot.
    QuadDraw& draw = frame_.quadDraws.emplace_back();
    draw.pass = pass;
    draw.firstQuad = frame_.quadCount();
    draw.pictures[static_cast<size_t>(slot)] = textureId;
}

// Needs a beginDraw first, since the quad is counted in the last draw. Corners and uvs go round
// the quad in the same order; a null `extras` writes zeros.
void RenderCollector::addQuad(const Vec3 corners[4], const Vec2 uvs[4], const Vec4& color, const Vec4& params,
                              const Vec4 extras[4]) {
    for (int i = 0; i < 4; ++i)
        frame_.quadVertices.push_back({corners[i], uvs[i], color, params, extras ? extras[i] : Vec4(0.0f)});
    frame_.quadDraws.back().quadCount++;
}

// Needs beginDraw with the same textureId just before, because the slot and the pass are both read
// from the last draw. `vertexColors`, when given, holds four colours from the `min` corner on:
// min, right, max, left, and replaces `color`.
void RenderCollector::addScreenRect(Vec2 min, Vec2 max, const Vec4& color, float radius, int textureId,
                                    Vec2 uvMin, Vec2 uvMax, const Vec4* vertexColors) {
    Vec2 half = 0.5f * (max - min);
    // No corner can be rounder than half the shorter side: a 100 by 40 rectangle asked for radius
    // 30 gets 20.
    radius = std::clamp(radius, 0.0f, std::min(half.x, half.y));
    const float z = screenDepth();
    Vec3 corners[4] = {{min.x, min.y, z}, {max.x, min.y, z}, {max.x, max.y, z}, {min.x, max.y, z}};
    Vec2 uvs[4] = {{uvMin.x, uvMin.y}, {uvMax.x, uvMin.y}, {uvMax.x, uvMax.y}, {uvMin.x, uvMax.y}};
    const float slot = textureId != 0 ? static_cast<float>(frame_.quadDraws.back().slotOf(textureId)) : 0.0f;
    // Each corner carries its offset from the centre. Interpolated over the quad, it tells the
    // shader where a pixel lies relative to the rounded edge.
    Vec4 extras[4] = {{-half.x, -half.y, slot, 0},
                      {half.x, -half.y, slot, 0},
                      {half.x, half.y, slot, 0},
                      {-half.x, half.y, slot, 0}};
    Vec4 colors[4] = {color, color, color, color};
    if (vertexColors)
        std::copy_n(vertexColors, 4, colors);
    if (frame_.quadDraws.back().pass == QuadPass::Background) {
        // The other way round (the same two triangles), clockwise on screen as the meshes' faces are,
        // so that the sky is drawn with faces culled.
        std::swap(corners[1], corners[3]);
        std::swap(uvs[1], uvs[3]);
        std::swap(extras[1], extras[3]);
        std::swap(colors[1], colors[3]);
    }
    Vec4 params(half.x, half.y, radius, textureId != 0 ? kImageMode : kRectMode);
    for (int i = 0; i < 4; ++i)
        frame_.quadVertices.push_back({corners[i], uvs[i], colors[i], params, extras[i]});
    frame_.quadDraws.back().quadCount++;
}

// Screen quads lie at the near plane, where the depth test passes them over anything, and the
// background's at the far plane, behind everything.
float RenderCollector::screenDepth() const {
    // Read from the last draw, so it is right only after beginDraw has chosen the pass.
    return frame_.quadDraws.back().pass == QuadPass::Background ? -1.0f : 1.0f;
}

// Reads a picture's size once and remembers it by texture id. While the file is still on its way
// the answer is 1 by 1 and is not remembered, so the next frame asks again.
Vec2 RenderCollector::imageSize(int textureId) {
    auto it = imageSizes_.find(textureId);
    if (it != imageSizes_.end())
        return it->second;
    int w = 0, h = 0;
    Vec2 size(1.0f);
    const std::string file = contentRoot_ + "/" + RenderLibrary::shared().texturePath(textureId);
    if (LateContent::pending(file))
        return size;  // measured once it has arrived
    // A file that cannot be measured counts as a square of 1 by 1, and this is remembered, so it
    // is not read again each frame.
    if (Image::size(file, w, h) && w > 0 && h > 0)
        size = Vec2(static_cast<float>(w), static_cast<float>(h));
    imageSizes_[textureId] = size;
    return size;
}

// Called twice a frame: for the images behind the scene and for those over it. Each call passes
// over the images that belong to the other.
void RenderCollector::collectScreenImages(Scene& scene, bool overScene) {
    QuadPass pass = overScene ? QuadPass::OverScene : QuadPass::Background;
    for (ScreenImage* image : scene.service<RenderRegistry>().screenImages) {
        if (!image->isActiveAndEnabled() || image->overScene != overScene || image->color.a <= 0.0f)
            continue;
        int textureId = image->image.empty() ? 0 : RenderLibrary::shared().textureId(image->image);
        Vec2 uvMin(0.0f), uvMax(1.0f);
        if (textureId != 0) {
            // Cover the screen keeping the picture's aspect: crop the longer side.
            Vec2 picture = imageSize(textureId);
            float screenAspect = frame_.screenSize.x / frame_.screenSize.y;
            float pictureAspect = picture.x / picture.y;
            if (pictureAspect > screenAspect) {
                // A 2000 by 1000 picture (2.0) on a 1600 by 900 screen (1.78) keeps 0.889 of its
                // width: u runs from 0.056 to 0.944 and v over the whole height.
                float keep = screenAspect / pictureAspect;
                uvMin.x = 0.5f - 0.5f * keep;
                uvMax.x = 0.5f + 0.5f * keep;
            } else {
                // A square picture on the same 1600 by 900 screen keeps 0.5625 of its height: v
                // runs from 0.219 to 0.781.
                float keep = pictureAspect / screenAspect;
                uvMin.y = 0.5f - 0.5f * keep;
                uvMax.y = 0.5f + 0.5f * keep;
            }
        }
        beginDraw(pass, textureId);
        addScreenRect({0.0f, 0.0f}, frame_.screenSize, image->color, 0.0f, textureId, uvMin, uvMax);
    }
}

void RenderCollector::collectWorldText(Scene& scene) {
    auto& texts = scene.service<RenderRegistry>().texts;
    // Leaves before font() is called, so that a scene without world text does not create the font.
    if (texts.empty())
        return;
    Font& f = font();
    const int px = kWorldTextPixels;
    float lineHeight = f.lineHeight(px, false);
    for (TextMesh* text : texts) {
        if (!text->isActiveAndEnabled() || text->text.empty() || text->size <= 0.0f)
            continue;
        glyphScratch_.clear();
        f.layout(text->text, px, text->bold, alignSign(text->alignment), glyphScratch_);
        if (glyphScratch_.empty())
            continue;
        // The text's size is the height of one line in world units. The regular face's line height
        // is used for bold text too, so both come out at the same scale.
        float unitsPerPixel = text->size / lineHeight;
        // The block is centred vertically on the node.
        size_t lines = 1 + static_cast<size_t>(std::count(text->text.begin(), text->text.end(), '\n'));
        float blockHeight = lineHeight * static_cast<float>(lines);
        // Glyphs are laid out with the first baseline at y 0, so the block's top lies at the
        // ascent. With ascent 50, line height 64 and two lines, the lift is -50 + 64 = 14: the top
        // comes to 64, half the block's 128.
        float lift = -f.ascent(px, text->bold) + 0.5f * blockHeight;
        glm::mat4 model = text->node().localToWorld();
        // Takes the camera's rotation in place of the node's own and keeps the node's position and
        // scale, so the text lies parallel to the screen.
        if (text->faceCamera)
            model = composeTrs(text->node().position(), cameraRotation_, text->node().lossyScale());
        // From world units to atlas pixels, and held one pixel short of the glyph's padding.
        float outline =
            std::min(text->outlineWidth / unitsPerPixel, static_cast<float>(Font::paddingFor(px) - 1));
        // A texel's bytes 0 to 255 are read as 0 to 1, so 255 over the font's distance scale turns
        // a reading into atlas pixels, the unit of the outline.
        Vec4 params(outline, 255.0f / Font::distanceScaleFor(px), 0.0f, kTextMode);
        Vec4 outlineColor[4] = {text->outlineColor, text->outlineColor, text->outlineColor,
                                text->outlineColor};
        beginDraw(QuadPass::World, 0);
        for (const GlyphQuad& q : glyphScratch_) {
            Vec2 lo = q.min + Vec2(0.0f, lift);
            Vec2 hi = q.max + Vec2(0.0f, lift);
            Vec2 local[4] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
            Vec3 corners[4];
            for (int i = 0; i < 4; ++i)
                corners[i] = Vec3(model * Vec4(local[i] * unitsPerPixel, 0.0f, 1.0f));
            Vec2 uvs[4] = {{q.uvMin.x, q.uvMin.y},
                           {q.uvMax.x, q.uvMin.y},
                           {q.uvMax.x, q.uvMax.y},
                           {q.uvMin.x, q.uvMax.y}};
            addQuad(corners, uvs, text->color, params, outlineColor);
        }
    }
}

// Builds one quad per visible particle from the camera's right and up axes. The corners follow the
// order of `uvs`, which run from -1 to 1 so that the centre of the sprite is 0, 0.
void RenderCollector::collectParticles(Scene& scene) {
    static const Vec2 uvs[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (ParticleSystem* system : scene.service<RenderRegistry>().particles) {
        if (!system->isActiveAndEnabled() || system->particles().empty())
            continue;
        Vec4 params(system->additive ? 1.0f : 0.0f, system->solid ? 1.0f : 0.0f, 0.0f, kParticleMode);
        beginDraw(QuadPass::World, 0);
        for (const Particle& p : system->particles()) {
            if (p.size <= 0.0f || p.color.a <= 0.0f)
                continue;
            // Turned about the line of sight, so a tumbling bit keeps facing the camera.
            float c = std::cos(p.angle);
            float s = std::sin(p.angle);
            // Half the size, because the corners lie one step either way from the position. At
            // angle 0 the axes are the camera's right and up; at a quarter turn they are up and
            // the reverse of right.
            Vec3 r = (cameraRight_ * c + cameraUp_ * s) * (0.5f * p.size);
            Vec3 u = (cameraUp_ * c - cameraRight_ * s) * (0.5f * p.size);
            Vec3 corners[4] = {p.position - r - u, p.position + r - u, p.position + r + u,
                               p.position - r + u};
            addQuad(corners, uvs, p.color, params, nullptr);
        }
    }
}

// Glyphs are baked at the size they are shown at up to 48 pixels; larger text shares bakes a few pixels
// apart (the distance field scales cleanly), so a tweened font size does not bake a new set every frame.
int RenderCollector::bakeSizeFor(float pixels) {
    int wanted = std::max(1, static_cast<int>(std::lround(pixels)));
    if (wanted <= 48)
        return wanted;
    // Rounds to the nearest multiple of 4 up to 96 pixels and of 8 above: 50 becomes 52, 96 stays
    // 96, and 100 becomes 104.
    int step = wanted <= 96 ? 4 : 8;
    return (wanted + step / 2) / step * step;
}

void RenderCollector::addScreenText(const OverlayItem& item) {
    int px = bakeSizeFor(item.fontSize);
    // Brings the baked glyphs to the size asked for: text of 100 pixels is baked at 104 and drawn
    // at 0.96.
    float scale = std::max(item.fontSize, 1.0f) / static_cast<float>(px);
    // Small text is drawn one atlas pixel to one screen pixel, so size 20.4 is shown as 20 and not
    // blurred by scaling.
    if (px <= 48)
        scale = 1.0f;
    Font& f = font();
    glyphScratch_.clear();
    f.layout(item.text, px, item.bold, alignSign(item.align), glyphScratch_);
    if (glyphScratch_.empty())
        return;
    size_t lines = 1 + static_cast<size_t>(std::count(item.text.begin(), item.text.end(), '\n'));
    float lineHeight = f.lineHeight(px, item.bold) * scale;
    float blockHeight = lineHeight * static_cast<float>(lines);
    float centreY = 0.5f * (item.min.y + item.max.y);
    // Centre the block's line boxes in the item; whole pixels keep the glyphs crisp.
    float descent = lineHeight - f.ascent(px, item.bold) * scale;
    float baseline = std::round(centreY + 0.5f * blockHeight - lineHeight + descent);
    baseline += lineHeight * static_cast<float>(lines - 1);
    float x = item.align == TextAlign::Left    ? item.min.x
              : item.align == TextAlign::Right ? item.max.x
                                               : std::round(0.5f * (item.min.x + item.max.x));
    // The width is given in screen pixels while the shader works in atlas pixels, so it is divided
    // by the scale before being held within the padding.
    float outline = std::min(item.outlineWidth / scale, static_cast<float>(Font::paddingFor(px) - 1));
    if (item.outlineColor.a <= 0.0f)
        outline = 0.0f;
    Vec4 params(outline, 255.0f / Font::distanceScaleFor(px), 0.0f, kTextMode);
    Vec4 outlineColor[4] = {item.outlineColor, item.outlineColor, item.outlineColor, item.outlineColor};
    for (const GlyphQuad& q : glyphScratch_) {
        // Layout positions are in baked pixels from the text's origin: scaled first, then moved,
        // so that x and the baseline stay in screen pixels.
        Vec2 lo = q.min * scale + Vec2(x, baseline);
        Vec2 hi = q.max * scale + Vec2(x, baseline);
        const float z = screenDepth();
        Vec3 corners[4] = {{lo.x, lo.y, z}, {hi.x, lo.y, z}, {hi.x, hi.y, z}, {lo.x, hi.y, z}};
        Vec2 uvs[4] = {
            {q.uvMin.x, q.uvMin.y}, {q.uvMax.x, q.uvMin.y}, {q.uvMax.x, q.uvMax.y}, {q.uvMin.x, q.uvMax.y}};
        addQuad(corners, uvs, item.color, params, outlineColor);
    }
}

void RenderCollector::collectOverlay(Scene& scene) {
    // An overlay is optional; a scene that has none adds no quads here.
    Overlay* overlay = scene.findService<Overlay>();
    if (!overlay)
        return;
    // Items are added in their own order, and beginDraw only ever continues the last draw, so a
    // later item is drawn over an earlier one even when their pictures differ.
    for (const OverlayItem& item : overlay->items()) {
        if (item.kind == OverlayItem::Kind::Rect) {
            if (item.color.a <= 0.0f)
                continue;
            int textureId = item.image.empty() ? 0 : RenderLibrary::shared().textureId(item.image);
            beginDraw(QuadPass::Overlay, textureId);
            addScreenRect(item.min, item.max, item.color, item.cornerRadius, textureId, {0, 0}, {1, 1});
        } else if (!item.text.empty()) {
            beginDraw(QuadPass::Overlay, 0);
            addScreenText(item);
        }
    }
}

// Adds up the draws, instances and triangles of the finished lists. Merged batches have already
// left the opaque list, so no mesh is counted twice.
void RenderCollector::count() {
    FrameStats stats;
    RenderLibrary& library = RenderLibrary::shared();
    for (const auto* list : {&frame_.opaque, &frame_.transparent}) {
        for (const MeshBatch* batch : *list) {
            if (batch->instances.empty())
                continue;
            int instances = static_cast<int>(batch->instances.size());
            stats.drawCalls += 1;
            stats.instances += instances;
            stats.triangles += library.mesh(batch->meshId).triangleCount() * instances;
        }
    }
    for (const MergedBatch* merged : frame_.merged) {
        // One draw however many parts it holds, which is the gain from merging; the parts still
        // count as instances.
        stats.drawCalls += 1;
        stats.instances += merged->instanceCount;
        stats.triangles += static_cast<int>(merged->indices.size() / 3);
    }
    // A draw can end up without quads, for instance when every particle of a system is invisible.
    // These are removed before counting, so they cost no draw call and do not appear in the
    // figures.
    std::erase_if(frame_.quadDraws, [](const QuadDraw& d) { return d.quadCount == 0; });
    for (const QuadDraw& draw : frame_.quadDraws) {
        stats.drawCalls += 1;
        // Each quad is two triangles. Quads are not added to the instances, which stand for meshes
        // alone.
        stats.triangles += 2 * static_cast<int>(draw.quadCount);
    }
    frame_.stats = stats;
}

}  // namespace eng
