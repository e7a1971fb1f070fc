#include "engine/render/RendererWarmUp.h"

#include <iterator>
#include <system_error>
#include <vector>

#include "engine/platform/Log.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/render/RendererGpu.h"

namespace eng {

// The renderer's warm-up frame: Renderer::warmUp() below, and what it draws.
namespace {

// The warm-up's own mesh and pictures go by an id that no library hands out.
constexpr int kWarmUpId = -2;

// A triangle of a few pixels in the corner of the clip space, listed both ways round so that one of the
// two faces the camera whichever way faces are culled.
constexpr uint32_t kBothWaysRound[] = {0, 1, 2, 0, 2, 1};

std::vector<Vec3> cornerTriangle(Vec2 size) {
    Vec2 step = Vec2(4.0f) / size;
    return {{-1.0f, -1.0f, 0.5f}, {-1.0f + step.x, -1.0f, 0.5f}, {-1.0f, -1.0f + step.y, 0.5f}};
}

MeshData warmUpMesh(Vec2 size) {
    MeshData mesh;
    for (Vec3 corner : cornerTriangle(size))
        mesh.vertices.push_back({corner, {0.0f, 0.0f, -1.0f}, {0.0f, 0.0f}});
    mesh.indices.assign(std::begin(kBothWaysRound), std::end(kBothWaysRound));
    return mesh;
}

// Pictures like the game's: power-of-two sizes with a mipmap chain on meshes, any size on the screen
// (the driver builds its variants by the kind of picture sampled, not by what it shows).
Image warmUpPicture(int size) {
    Image picture;
    picture.width = size;
    picture.height = size;
    picture.rgba.assign(static_cast<size_t>(size * size) * 4, 255);
    return picture;
}

// One draw of each kind the frame makes, each with and without a picture: the same programs in the same
// states as a real frame, so the driver builds every variant of its shaders that a frame needs.
struct WarmUpFrame {
    RenderFrame frame;
    MeshBatch batches[4];
    MergedBatch merged[2];

    explicit WarmUpFrame(Vec2 size) {
        frame.screenSize = size;
        frame.hasCamera = true;
        for (int i = 0; i < 4; ++i) {
            MeshBatch& batch = batches[i];
            batch.meshId = kWarmUpId;
            batch.textureId = i % 2 == 0 ? 0 : kWarmUpId;
            batch.transparent = i >= 2;
            batch.instances.push_back(
                {glm::mat4(1.0f), Vec4(1.0f), Vec4(0.0f, 0.0f, 0.0f, batch.textureId != 0 ? 1.0f : 0.0f)});
            (batch.transparent ? frame.transparent : frame.opaque).push_back(&batch);
        }
        for (int i = 0; i < 2; ++i) {
            MergedBatch& batch = merged[i];
            batch.textureId = i == 0 ? 0 : kWarmUpId;
            batch.instanceCount = 1;
            for (Vec3 corner : cornerTriangle(size))
                batch.vertices.push_back({corner, {0.0f, 0.0f, -1.0f}, {0.0f, 0.0f}, 1.0f});
            MergedPart& part = batch.parts.emplace_back();
            for (int row = 0; row < 3; ++row)
                part.rows[row][row] = 1.0f;
            part.color = Vec4(1.0f);
            part.emission = Vec4(0.0f, 0.0f, 0.0f, i == 0 ? 0.0f : 1.0f);
            batch.indices.assign(std::begin(kBothWaysRound), std::end(kBothWaysRound));
            frame.merged.push_back(&batch);
        }
        // The overlay's passes draw in the background's state.
        addQuad(QuadPass::Background, 0, {0.0f, 0.0f}, {2.0f, 2.0f});
        addQuad(QuadPass::Background, kWarmUpId, {0.0f, 0.0f}, {2.0f, 2.0f});
        Vec2 clipPixel = Vec2(2.0f) / size;
        addQuad(QuadPass::World, 0, {-1.0f, -1.0f}, Vec2(-1.0f) + 2.0f * clipPixel);
        addQuad(QuadPass::World, kWarmUpId, {-1.0f, -1.0f}, Vec2(-1.0f) + 2.0f * clipPixel);
    }

    void addQuad(QuadPass pass, int textureId, Vec2 from, Vec2 to) {
        QuadDraw& draw = frame.quadDraws.emplace_back();
        draw.pass = pass;
        draw.firstQuad = frame.quadCount();
        draw.quadCount = 1;
        draw.pictures[0] = textureId;
        const Vec4 picture(0.0f, 0.0f, 0.0f, 1.0f);
        for (Vec2 corner : {from, Vec2(to.x, from.y), to, Vec2(from.x, to.y)})
            frame.quadVertices.push_back({Vec3(corner, 0.5f), {0.0f, 0.0f}, Vec4(1.0f), picture, Vec4(0.0f)});
    }
};

}  // namespace

void Renderer::warmUp(Vec2 drawableSize) {
    while (warmUpStep(drawableSize, true) != WarmUpState::Done) {
    }
}

Renderer::WarmUpState Renderer::warmUpStep(Vec2 drawableSize, bool finish) {
    switch (warming_) {
        case Warming::Programs:
            if (!gpu_) {
                gpu_ = std::make_unique<Gpu>();
                gpu_->startPrograms();
            }
            warming_ = Warming::Link;
            return WarmUpState::Busy;
        case Warming::Link:
            if (!finish && !gpu_->programsLinked())
                return WarmUpState::Waiting;
            gpu();
            warming_ = Warming::Targets;
            return WarmUpState::Busy;
        case Warming::Targets: {
            // Whether they are complete is asked later (Renderer::checkFrameTargets): the answer waits
            // for the driver.
            Vec2 size = glm::max(drawableSize, Vec2(1.0f));
            gpu().resize(static_cast<int>(size.x), static_cast<int>(size.y), samples_);
            warming_ = Warming::Frame;
            return WarmUpState::Busy;
        }
        case Warming::Frame:
            warmUpFrame(drawableSize);
            warming_ = Warming::Done;
            return WarmUpState::Busy;
        case Warming::Done:
            break;
    }
    return WarmUpState::Done;
}

void Renderer::warmUpFrame(Vec2 drawableSize) {
    Gpu& gpu = this->gpu();
    Vec2 size = glm::max(drawableSize, Vec2(1.0f));
    const int scaledKey = Gpu::textureKey(kWarmUpId, Gpu::TextureUse::Scaled);
    const int screenKey = Gpu::textureKey(kWarmUpId, Gpu::TextureUse::Screen);
    gpu.meshes[kWarmUpId] = gpu.makeMesh(warmUpMesh(size));
    gpu.textures[scaledKey] = Gpu::uploadPicture(warmUpPicture(2), Gpu::TextureUse::Scaled);
    gpu.textures[screenKey] = Gpu::uploadPicture(warmUpPicture(3), Gpu::TextureUse::Screen);
    // The text atlas is the game's to fill; until then a texel of it, so that it samples as it will.
    const uint8_t blank = 0;
    glBindTexture(GL_TEXTURE_2D, gpu.fontTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &blank);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gpu.fontVersion = 0;  // the whole atlas goes up next time

    WarmUpFrame warm(size);
    gpu.forgetState();  // the uploads above bound past it
    drawFrame(warm.frame, nullptr);
    glFinish();

    Gpu::Mesh& mesh = gpu.meshes[kWarmUpId];
    glDeleteVertexArrays(1, &mesh.vao);
    glDeleteBuffers(1, &mesh.vertices);
    glDeleteBuffers(1, &mesh.indices);
    gpu.meshes.erase(kWarmUpId);
    for (int key : {scaledKey, screenKey}) {
        glDeleteTextures(1, &gpu.textures[key]);
        gpu.textures.erase(key);
    }
    gpu.forgetState();  // what was bound may be gone
    // What the warm-up drew is no frame of the game's.
    gpu.drewFrame = false;
}

#ifdef __EMSCRIPTEN__
RendererWarmUp::RendererWarmUp(Window& window, Renderer& renderer, Vec2 drawableSize)
    : window_(window), renderer_(renderer), drawableSize_(drawableSize) {}
#else
RendererWarmUp::RendererWarmUp(Window& window, Renderer& renderer, Vec2 drawableSize) : window_(window) {
    window_.releaseContext();
    try {
        done_ = std::async(std::launch::async,
                           [this, &renderer, drawableSize] { warmUpOnThisThread(renderer, drawableSize); });
    } catch (const std::system_error& e) {
        // No thread to spare: the first frame warms the driver up as it draws.
        fault_ = std::string("renderer: no thread for the warm-up (") + e.what() + ")";
        std::promise<void> none;
        none.set_value();
        done_ = none.get_future();
    }
}
#endif

RendererWarmUp::~RendererWarmUp() {
    wait();
}

void RendererWarmUp::warmUpOnThisThread(Renderer& renderer, Vec2 drawableSize) {
    std::string error;
    // Without the context every GL call would be lost, and the renderer would keep names GL never made.
    if (!window_.takeContext(&error)) {
        fault_ = "renderer: the warm-up cannot take the GL context (" + error + "); the first frame warms up";
        return;
    }
    renderer.warmUp(drawableSize);
    window_.releaseContext();
}

bool RendererWarmUp::stepHereWithoutThread() {
#ifdef __EMSCRIPTEN__
    return !waited_ && renderer_.warmUpStep(drawableSize_, false) == Renderer::WarmUpState::Busy;
#else
    return false;
#endif
}

void RendererWarmUp::wait() {
    if (waited_)
        return;
    waited_ = true;
#ifdef __EMSCRIPTEN__
    renderer_.warmUp(drawableSize_);
#else
    done_.wait();
#endif
    if (!fault_.empty())
        Log::info(fault_);
    std::string error;
    if (!window_.takeContext(&error))
        Log::error("renderer: cannot take the GL context back (" + error + ")");
}

}  // namespace eng
