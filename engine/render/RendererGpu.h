#pragma once
// The GL side of the Renderer, for the renderer's own sources (Renderer.cpp, RendererWarmUp.cpp) only.

#include <GLES3/gl3.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/render/Font.h"
#include "engine/render/Image.h"
#include "engine/render/MeshData.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/Renderer.h"

namespace eng {

struct Renderer::Gpu {
    struct Mesh {
        GLuint vao = 0, vertices = 0, indices = 0;
        GLsizei indexCount = 0;
        // Where in the instance buffer the vertex array's instance attributes point: a batch whose
        // instances land where the last frame's did needs no new pointers.
        size_t instanceOffset = SIZE_MAX;
    };
    struct MeshProgram {
        GLuint id = 0;
        GLint viewProjection, lightDirection, lightColor, ambient, eye, texture, textured, cutout, parts;
    } mesh;
    struct QuadProgram {
        GLuint id = 0;
        GLint matrix, image, font;
    } quad;

    std::map<int, Mesh> meshes;
    std::map<int, GLuint> textures;
    std::vector<GLuint> startedShaders;  // until createPrograms() has read their logs
    bool programsCreated = false;
    GLuint white = 0;
    GLuint clear = 0;  // the stand-in for a picture that has not arrived
    GLuint instanceBuffer = 0;
    size_t instanceCapacity = 0;
    std::vector<InstanceData> instances;    // the frame's, gathered for one upload
    std::vector<QuadVertex> uploadedQuads;  // what the quad buffer holds
    GLuint quadVao = 0, quadVertices = 0, quadIndices = 0;
    // One set per merged batch of the frame, by its place in the list; uploaded again only when the
    // batch's version changes.
    struct MergedBuffers {
        GLuint vao = 0, vertices = 0, indices = 0;
        uint64_t version = 0;
        std::vector<uint32_t> indexCopy;  // what `indices` holds
    };
    std::vector<MergedBuffers> merged;
    size_t quadIndexCapacity = 0;  // quads
    GLuint fontTexture = 0;
    uint64_t fontVersion = 0;

    // The frame is drawn into `msFramebuffer`, resolved into `frameFramebuffer` (kept for screenshots)
    // and copied to the window.
    GLuint msFramebuffer = 0, msColor = 0, msDepth = 0;
    GLuint frameFramebuffer = 0, frameColor = 0;
    int width = 0, height = 0;
    bool drewFrame = false;
    // GL state as this frame set it, so that a call that would change nothing is not made: each call
    // from WebAssembly crosses into the browser's script. Forgotten at the start of every frame.
    static constexpr GLuint kUnknown = ~0u;
    GLuint boundTextures[2] = {kUnknown, kUnknown};
    GLenum activeUnit = 0;
    float texturedSet = -1.0f;
    void forgetState();
    void bindTexture(int unit, GLuint texture);
    void setTextured(bool textured);

    // What went wrong since draw() last logged it (the warm-up may run on a thread that must not log).
    std::vector<std::string> faults;

    ~Gpu();
    // The programs in two halves: startPrograms() hands the sources to the driver, createPrograms()
    // checks them and makes what the frames share; programsLinked() says whether the second would wait.
    void startPrograms();
    bool programsLinked() const;
    void createPrograms();
    // resize() makes the targets; checkTargets() asks the driver whether they are complete, which waits
    // for it (tens of milliseconds in a browser), so a host may leave it for a moment when nothing waits.
    void resize(int w, int h, int samples);
    bool targetsUnchecked = false;
    void checkTargets();
    Mesh& meshFor(int id);
    Mesh makeMesh(const MeshData& data);
    // Pictures on meshes and in the world are seen at any distance and need mipmaps; pictures on the
    // screen are drawn about 1:1.
    enum class TextureUse { Scaled, Screen };
    GLuint textureFor(int id, const std::string& contentRoot, TextureUse use);
    static int textureKey(int id, TextureUse use) { return id * 2 + (use == TextureUse::Scaled ? 1 : 0); }
    static GLuint uploadPicture(Image picture, TextureUse use);
    // The picture the browser decoded for `file` in a new texture; 0 when it has none.
    GLuint uploadDecodedPicture(const std::string& file, TextureUse use);
    // Pictures first asked for from now on are decoded by the browser (see BrowserPictureDecoder).
    bool picturesInBackground = false;
    void uploadFont(const Font& font);
    void uploadInstances(const RenderFrame& frame);
    void uploadQuads(const RenderFrame& frame);
    void ensureQuadIndices(size_t quads);
    void drawMeshes(const std::vector<MeshBatch*>& batches, size_t& offset, const std::string& contentRoot);
    MergedBuffers& mergedBuffers(size_t index);
    void uploadMerged(const MergedBatch& batch, MergedBuffers& buffers);
    void drawMerged(const RenderFrame& frame, const std::string& contentRoot);
    void drawQuads(const RenderFrame& frame, QuadPass pass, const std::string& contentRoot,
                   bool atFarPlane = false);
};

}  // namespace eng
