#pragma once
// The GL side of the Renderer, for the renderer's own sources (Renderer.cpp, RendererWarmUp.cpp) only.

#include <GLES3/gl3.h>

#include <cstdint>
#include <limits>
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
    // A uniform's value as last set in its program, NaN before (unequal to anything).
    static constexpr float kUnset = std::numeric_limits<float>::quiet_NaN();
    struct MeshProgram {
        GLuint id = 0;
        GLint viewProjection, lightDirection, lightColor, ambient, eye, texture, cutout, parts;
        struct Held {
            glm::mat4 viewProjection{kUnset};
            Vec3 lightDirection{kUnset}, lightColor{kUnset}, ambient{kUnset}, eye{kUnset};
            float cutout = kUnset;
            std::vector<MergedPart> parts;
        } held;
    } mesh;
    struct QuadProgram {
        GLuint id = 0;
        GLint matrix, pictures, font;
        glm::mat4 heldMatrix{kUnset};
    } quad;
    // Sets `held` to `value`; true when that changed it (a GL call is due).
    template <class T>
    static bool changes(T& held, const T& value) {
        if (held == value)
            return false;
        held = value;
        return true;
    }

    std::map<int, Mesh> meshes;
    std::map<int, GLuint> textures;
    std::vector<GLuint> startedShaders;  // until createPrograms() has read their logs
    bool programsCreated = false;
    GLuint white = 0;
    GLuint clear = 0;  // the stand-in for a picture that has not arrived
    GLuint instanceBuffer = 0;
    size_t instanceCapacity = 0;
    std::vector<InstanceData> instances;          // the frame's, gathered for one upload
    std::vector<InstanceData> uploadedInstances;  // what the instance buffer holds
    std::vector<QuadVertex> uploadedQuads;        // what the quad buffer holds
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
    // and copied to the window; without samples it is drawn into `frameFramebuffer` itself. In a
    // browser it is drawn into the window, which multisamples, and none of these are made.
    GLuint msFramebuffer = 0, msColor = 0, depth = 0;
    GLuint frameFramebuffer = 0, frameColor = 0;
    bool multisampled = false;
    int sampleCount = 0;
    int width = 0, height = 0;
    glm::ivec2 viewportSize{-1, -1};
    Vec4 heldClearColor{kUnset};
    bool drewFrame = false;
    // GL state as the renderer last set it, from frame to frame, so that a call that would change
    // nothing is not made: each call from WebAssembly crosses into the browser's script. Whatever binds
    // past these (making a mesh or a picture, the warm-up) forgets it all with forgetState().
    static constexpr GLuint kUnknown = ~0u;
    // Units: 0 a mesh's picture, 1 the text atlas, then one per slot of a quad draw's pictures.
    static constexpr int kFontUnit = 1;
    static constexpr int kFirstPictureUnit = 2;
    GLuint boundTextures[kFirstPictureUnit + QuadDraw::kPictures] = {};
    GLenum activeUnit = 0;
    GLuint boundProgram = kUnknown, boundVertexArray = kUnknown, boundArrayBuffer = kUnknown;
    GLuint boundFramebuffer = kUnknown;
    int culling = -1, depthWrites = -1;  // -1: unknown
    void forgetState();
    void forgetTextures();
    void boundByUpload(GLuint texture);
    void activateUnit(int unit);
    void bindTexture(int unit, GLuint texture);
    void useProgram(GLuint program);
    void bindVertexArray(GLuint vertexArray);
    void bindArrayBuffer(GLuint buffer);
    void setCulling(bool on);
    void setDepthWrites(bool on);
    // The mesh program's uniforms; it is in use.
    void setCutout(bool cutout);
    void setMeshFrame(const RenderFrame& frame);
    void setParts(const std::vector<MergedPart>& parts);
    void showPicture(int textureId, const std::string& contentRoot);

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
    void bindDrawTarget();
    void showFrame();
    GLuint shownFramebuffer() const;  // what holds the last frame's picture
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
    void drawQuads(const RenderFrame& frame, QuadPass pass, const std::string& contentRoot);
};

}  // namespace eng
