#include "engine/render/Renderer.h"

#include <GLES3/gl3.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/html5_webgl.h>
#endif

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/platform/DataDirectory.h"
#include "engine/platform/LateContent.h"
#include "engine/platform/Log.h"
#include "engine/render/BrowserPictureDecoder.h"
#include "engine/render/Image.h"
#include "engine/render/RenderLibrary.h"
#include "engine/render/RendererGpu.h"
#include "engine/render/Shaders.h"
#include "engine/scene/JsonFields.h"
#include "engine/time/WallClock.h"

namespace eng {

namespace {

GLuint compileShader(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// Compiles and links without asking how it went: the question waits for the driver, which a browser
// may let work on its own in the meantime (see Gpu::programsLinked). The shaders are kept for their logs.
GLuint startProgram(const char* vertex, const char* fragment, std::vector<GLuint>& shaders) {
    GLuint program = glCreateProgram();
    for (auto [type, source] :
         {std::pair{GL_VERTEX_SHADER, vertex}, std::pair{GL_FRAGMENT_SHADER, fragment}}) {
        GLuint shader = compileShader(type, source);
        glAttachShader(program, shader);
        shaders.push_back(shader);
    }
    glLinkProgram(program);
    return program;
}

void checkShader(GLuint shader, std::vector<std::string>& faults) {
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok)
        return;
    char log[2048] = "";
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    faults.push_back(std::string("renderer: shader does not compile: ") + log);
}

void checkProgram(GLuint program, std::vector<std::string>& faults) {
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok)
        return;
    char log[2048] = "";
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    faults.push_back(std::string("renderer: program does not link: ") + log);
}

// With a buffer bound, GL reads its pointer arguments as byte offsets into that buffer, hence the
// cast from a number.
const void* offsetOf(size_t bytes) {
    return reinterpret_cast<const void*>(bytes);
}

// Makes a vertex array with its own vertex and index buffers and leaves all three bound, ready for
// floatAttribute().
void makeVertexArray(GLuint& vao, GLuint& vertices, GLuint& indices) {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vertices);
    glGenBuffers(1, &indices);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vertices);
    // The index buffer binding is recorded in the vertex array, so the array has to be bound
    // before this line. The GL_ARRAY_BUFFER binding is not recorded; glVertexAttribPointer picks
    // it up attribute by attribute.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
}

// Feeds vertex attribute `index` with `components` floats found `offset` bytes into each vertex.
void floatAttribute(GLuint index, GLint components, GLsizei stride, size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, components, GL_FLOAT, GL_FALSE, stride, offsetOf(offset));
}

}  // namespace

Renderer::Gpu::~Gpu() {
    for (auto& [id, m] : meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vertices);
        glDeleteBuffers(1, &m.indices);
    }
    for (auto& [id, t] : textures)
        glDeleteTextures(1, &t);
    glDeleteTextures(1, &white);
    glDeleteTextures(1, &clear);
    glDeleteTextures(1, &fontTexture);
    glDeleteBuffers(1, &instanceBuffer);
    glDeleteBuffers(1, &quadVertices);
    glDeleteBuffers(1, &quadIndices);
    glDeleteVertexArrays(1, &quadVao);
    for (MergedBuffers& buffers : merged) {
        glDeleteBuffers(1, &buffers.vertices);
        glDeleteBuffers(1, &buffers.indices);
        glDeleteVertexArrays(1, &buffers.vao);
    }
    glDeleteFramebuffers(1, &msFramebuffer);
    glDeleteFramebuffers(1, &frameFramebuffer);
    GLuint buffers[] = {msColor, depth, frameColor};
    glDeleteRenderbuffers(3, buffers);
    glDeleteProgram(mesh.id);
    glDeleteProgram(quad.id);
}

void Renderer::Gpu::startPrograms() {
    mesh.id = startProgram(shaders::kMeshVertex, shaders::kMeshFragment, startedShaders);
    quad.id = startProgram(shaders::kQuadVertex, shaders::kQuadFragment, startedShaders);
}

// GL_COMPLETION_STATUS_KHR of KHR_parallel_shader_compile: asking it does not wait.
constexpr GLenum kCompletionStatus = 0x91B1;

bool Renderer::Gpu::programsLinked() const {
#ifdef __EMSCRIPTEN__
    static const bool parallel = emscripten_webgl_enable_extension(emscripten_webgl_get_current_context(),
                                                                   "KHR_parallel_shader_compile");
    if (!parallel)
        return true;
    for (GLuint program : {mesh.id, quad.id}) {
        GLint done = GL_TRUE;
        glGetProgramiv(program, kCompletionStatus, &done);
        if (!done)
            return false;
    }
#endif
    return true;
}

void Renderer::Gpu::createPrograms() {
    for (GLuint shader : startedShaders)
        checkShader(shader, faults);
    checkProgram(mesh.id, faults);
    checkProgram(quad.id, faults);
    for (GLuint shader : startedShaders)
        glDeleteShader(shader);
    startedShaders.clear();
    programsCreated = true;
    mesh.viewProjection = glGetUniformLocation(mesh.id, "uViewProjection");
    mesh.lightDirection = glGetUniformLocation(mesh.id, "uLightDirection");
    mesh.lightColor = glGetUniformLocation(mesh.id, "uLightColor");
    mesh.ambient = glGetUniformLocation(mesh.id, "uAmbient");
    mesh.eye = glGetUniformLocation(mesh.id, "uEye");
    mesh.parts = glGetUniformLocation(mesh.id, "uParts");
    mesh.texture = glGetUniformLocation(mesh.id, "uTexture");
    mesh.cutout = glGetUniformLocation(mesh.id, "uCutout");
    quad.matrix = glGetUniformLocation(quad.id, "uMatrix");
    quad.pictures = glGetUniformLocation(quad.id, "uPictures");
    quad.font = glGetUniformLocation(quad.id, "uFont");
    // The samplers' units never change.
    glUseProgram(mesh.id);
    glUniform1i(mesh.texture, 0);
    glUseProgram(quad.id);
    GLint pictureUnits[QuadDraw::kPictures];
    for (int slot = 0; slot < QuadDraw::kPictures; ++slot)
        pictureUnits[slot] = kFirstPictureUnit + slot;
    glUniform1iv(quad.pictures, QuadDraw::kPictures, pictureUnits);
    glUniform1i(quad.font, kFontUnit);

    const uint8_t whitePixel[4] = {255, 255, 255, 255};
    const uint8_t clearPixel[4] = {0, 0, 0, 0};
    for (auto [texture, pixel] : {std::pair{&white, whitePixel}, std::pair{&clear, clearPixel}}) {
        glGenTextures(1, texture);
        glBindTexture(GL_TEXTURE_2D, *texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }

    glGenBuffers(1, &instanceBuffer);
    makeVertexArray(quadVao, quadVertices, quadIndices);
    const GLsizei stride = sizeof(QuadVertex);
    floatAttribute(0, 3, stride, offsetof(QuadVertex, position));
    floatAttribute(1, 2, stride, offsetof(QuadVertex, uv));
    floatAttribute(2, 4, stride, offsetof(QuadVertex, color));
    floatAttribute(3, 4, stride, offsetof(QuadVertex, params));
    floatAttribute(4, 4, stride, offsetof(QuadVertex, extra));

    glGenTextures(1, &fontTexture);
    glBindTexture(GL_TEXTURE_2D, fontTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    // What every frame draws in: the states that never change are set here once.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Triangles turn clockwise seen from outside in the left-handed world; the z flip into GL's clip
    // space keeps that order on screen.
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    forgetState();
}

namespace {

#ifdef __EMSCRIPTEN__
// The page's canvas is made with antialiasing and the browser shows what is drawn in it: a target of
// our own would cost binds and copies every frame for the same picture.
constexpr bool kDrawsIntoWindow = true;
#else
constexpr bool kDrawsIntoWindow = false;
#endif

// Decides by looking for known names in the driver's renderer string, with case respected. When GL
// returns no string the answer is false, so the caller goes on as if on hardware.
bool isSoftwareRenderer() {
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!name)
        return false;
    std::string renderer(name);
    for (const char* software : {"llvmpipe", "softpipe", "SwiftShader", "Software"})
        if (renderer.find(software) != std::string::npos)
            return true;
    return false;
}

}  // namespace

void Renderer::Gpu::resize(int w, int h, int samples) {
    if (w == width && h == height && (frameFramebuffer || kDrawsIntoWindow))
        return;
    width = w;
    height = h;
    drewFrame = false;
    viewportSize = {-1, -1};
    if (kDrawsIntoWindow)
        return;
    if (!frameFramebuffer) {
        if (samples < 0)
            samples = isSoftwareRenderer() ? 0 : 4;
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        multisampled = std::clamp(samples, 0, static_cast<int>(maxSamples)) > 0;
        sampleCount = multisampled ? std::clamp(samples, 0, static_cast<int>(maxSamples)) : 0;
        glGenFramebuffers(1, &frameFramebuffer);
        glGenRenderbuffers(1, &frameColor);
        glGenRenderbuffers(1, &depth);
        if (multisampled) {
            glGenFramebuffers(1, &msFramebuffer);
            glGenRenderbuffers(1, &msColor);
        }
    }
    // Without samples the frame is drawn straight into the target kept for screenshots.
    glBindRenderbuffer(GL_RENDERBUFFER, frameColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, sampleCount, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, frameFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, frameColor);
    if (multisampled) {
        glBindRenderbuffer(GL_RENDERBUFFER, msColor);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, sampleCount, GL_RGBA8, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, msFramebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor);
    }
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    targetsUnchecked = true;
    boundFramebuffer = kUnknown;
}

void Renderer::Gpu::checkTargets() {
    if (!targetsUnchecked)
        return;
    targetsUnchecked = false;
    if (multisampled) {
        glBindFramebuffer(GL_FRAMEBUFFER, msFramebuffer);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            faults.push_back("renderer: the multisampled frame target is incomplete");
    }
    glBindFramebuffer(GL_FRAMEBUFFER, frameFramebuffer);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        faults.push_back("renderer: the frame target is incomplete");
    boundFramebuffer = kUnknown;
}

void Renderer::Gpu::bindDrawTarget() {
    const GLuint target = kDrawsIntoWindow ? 0 : multisampled ? msFramebuffer : frameFramebuffer;
    if (boundFramebuffer == target)
        return;
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    boundFramebuffer = target;
}

// The frame kept for screenshots (resolved from the samples first), then copied to the window; where
// the frame is drawn into the window there is nothing to do.
void Renderer::Gpu::showFrame() {
    drewFrame = true;
    if (kDrawsIntoWindow)
        return;
    if (multisampled) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frameFramebuffer);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, frameFramebuffer);
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    boundFramebuffer = kUnknown;
}

GLuint Renderer::Gpu::shownFramebuffer() const {
    return kDrawsIntoWindow ? 0 : frameFramebuffer;
}

// Uploads a mesh on first use and keeps it from then on. The first use binds the mesh's own
// buffers and leaves no vertex array bound, so callers bind theirs afterwards.
Renderer::Gpu::Mesh& Renderer::Gpu::meshFor(int id) {
    auto it = meshes.find(id);
    if (it != meshes.end())
        return it->second;
    return meshes[id] = makeMesh(RenderLibrary::shared().mesh(id));
}

Renderer::Gpu::Mesh Renderer::Gpu::makeMesh(const MeshData& data) {
    Mesh m;
    m.indexCount = static_cast<GLsizei>(data.indices.size());
    makeVertexArray(m.vao, m.vertices, m.indices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(MeshVertex);
    floatAttribute(0, 3, stride, offsetof(MeshVertex, position));
    floatAttribute(1, 3, stride, offsetof(MeshVertex, normal));
    floatAttribute(2, 2, stride, offsetof(MeshVertex, uv));
    for (GLuint location = 3; location <= 8; ++location) {
        glEnableVertexAttribArray(location);
        glVertexAttribDivisor(location, 1);
    }
    forgetState();
    return m;
}

namespace {

// Pictures are stored top row first; GL wants the bottom row first so that v grows upwards.
Image flippedRows(const Image& image) {
    Image flipped = image;
    // Bytes per row, at four per pixel. With a height of 3, row 0 is copied from row 2, row 1 from
    // itself and row 2 from row 0.
    size_t row = static_cast<size_t>(image.width) * 4;
    for (int y = 0; y < image.height; ++y)
        std::copy_n(&image.rgba[static_cast<size_t>(image.height - 1 - y) * row], row,
                    &flipped.rgba[static_cast<size_t>(y) * row]);
    return flipped;
}

// The chain is built here rather than by glGenerateMipmap: a software driver renders each level, which
// took tens of milliseconds per picture at start-up.
void uploadWithMipmaps(Image level) {
    // GL accepts the chain only if every level halves the one before, rounding down but not below
    // 1, all the way to 1x1: 5x2, then 2x1, then 1x1. The loop has no other exit, so halved() must
    // keep a side of 1 at 1.
    for (GLint index = 0;; ++index) {
        glTexImage2D(GL_TEXTURE_2D, index, GL_RGBA, level.width, level.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     level.rgba.data());
        if (level.width == 1 && level.height == 1)
            break;
        level = level.halved();
    }
}

}  // namespace

GLuint Renderer::Gpu::textureFor(int id, const std::string& contentRoot, TextureUse use) {
    if (id == 0)
        return white;
    const int key = textureKey(id, use);
    auto it = textures.find(key);
    if (it != textures.end())
        return it->second;
    const std::string& path = RenderLibrary::shared().texturePath(id);
    const std::string file = contentRoot + "/" + path;
    if (LateContent::pending(file)) {
        // Drawn as nothing until it arrives (asked again each frame), while the page shows progress.
        LateContent::waitFor(file);
        return clear;
    }
    if (picturesInBackground) {
        switch (BrowserPictureDecoder::decode(file)) {
            case BrowserPictureDecoder::State::Decoding:
                return clear;  // asked again each frame
            case BrowserPictureDecoder::State::Ready:
                if (GLuint texture = uploadDecodedPicture(file, use))
                    return textures[key] = texture;
                break;
            case BrowserPictureDecoder::State::Failed:
                break;  // decoded here, which tells what is wrong with it
        }
    }
    Image image = Image::load(file);
    if (image.empty()) {
        // A picture that is there but cannot be decoded is spoiled content; a missing one shows white.
        if (DataDirectory::fileExists(file))
            throw ContentError("The picture " + file + " is spoiled: " + Image::lastFault());
        Log::error("renderer: cannot read the picture \"" + path + "\"");
        return textures[key] = white;
    }
    textures[key] = uploadPicture(flippedRows(image), use);
    boundByUpload(textures[key]);
    return textures[key];
}

GLuint Renderer::Gpu::uploadDecodedPicture(const std::string& file, TextureUse use) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    boundByUpload(texture);
    if (!BrowserPictureDecoder::upload(file)) {
        glDeleteTextures(1, &texture);
        boundByUpload(0);
        return 0;
    }
    if (use == TextureUse::Scaled) {
        // On the GPU, where the main thread does not wait for it.
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

void Renderer::Gpu::forgetState() {
    forgetTextures();
    boundProgram = boundVertexArray = boundArrayBuffer = boundFramebuffer = kUnknown;
    culling = depthWrites = -1;
}

void Renderer::Gpu::forgetTextures() {
    std::fill(std::begin(boundTextures), std::end(boundTextures), kUnknown);
    activeUnit = 0;
}

// An upload binds its texture where the active unit is, past bindTexture().
void Renderer::Gpu::boundByUpload(GLuint texture) {
    if (activeUnit == 0)
        return forgetTextures();
    boundTextures[activeUnit - GL_TEXTURE0] = texture;
}

void Renderer::Gpu::activateUnit(int unit) {
    const GLenum wanted = GL_TEXTURE0 + static_cast<GLenum>(unit);
    if (activeUnit != wanted) {
        glActiveTexture(wanted);
        activeUnit = wanted;
    }
}

void Renderer::Gpu::bindTexture(int unit, GLuint texture) {
    if (boundTextures[unit] == texture)
        return;
    activateUnit(unit);
    glBindTexture(GL_TEXTURE_2D, texture);
    boundTextures[unit] = texture;
}

void Renderer::Gpu::useProgram(GLuint program) {
    if (boundProgram != program)
        glUseProgram(program);
    boundProgram = program;
}

void Renderer::Gpu::bindVertexArray(GLuint vertexArray) {
    if (boundVertexArray != vertexArray)
        glBindVertexArray(vertexArray);
    boundVertexArray = vertexArray;
}

void Renderer::Gpu::bindArrayBuffer(GLuint buffer) {
    if (boundArrayBuffer != buffer)
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
    boundArrayBuffer = buffer;
}

void Renderer::Gpu::setCulling(bool on) {
    if (culling == static_cast<int>(on))
        return;
    if (on)
        glEnable(GL_CULL_FACE);
    else
        glDisable(GL_CULL_FACE);
    culling = on;
}

void Renderer::Gpu::setDepthWrites(bool on) {
    if (depthWrites == static_cast<int>(on))
        return;
    glDepthMask(on ? GL_TRUE : GL_FALSE);
    depthWrites = on;
}

void Renderer::Gpu::setCutout(bool cutout) {
    const float value = cutout ? 1.0f : 0.0f;
    if (changes(mesh.held.cutout, value))
        glUniform1f(mesh.cutout, value);
}

void Renderer::Gpu::setMeshFrame(const RenderFrame& frame) {
    MeshProgram::Held& held = mesh.held;
    if (changes(held.viewProjection, frame.viewProjection))
        glUniformMatrix4fv(mesh.viewProjection, 1, GL_FALSE, glm::value_ptr(frame.viewProjection));
    if (changes(held.lightDirection, frame.lightDirection))
        glUniform3fv(mesh.lightDirection, 1, glm::value_ptr(frame.lightDirection));
    if (changes(held.lightColor, frame.lightColor))
        glUniform3fv(mesh.lightColor, 1, glm::value_ptr(frame.lightColor));
    if (changes(held.ambient, frame.ambientColor))
        glUniform3fv(mesh.ambient, 1, glm::value_ptr(frame.ambientColor));
    if (changes(held.eye, frame.cameraPosition))
        glUniform3fv(mesh.eye, 1, glm::value_ptr(frame.cameraPosition));
}

// Expects the rows already bottom first, as flippedRows() leaves them. The caller owns the
// returned name and has to store or delete it.
GLuint Renderer::Gpu::uploadPicture(Image picture, TextureUse use) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    if (use == TextureUse::Scaled) {
        uploadWithMipmaps(std::move(picture));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    } else {
        // Screen pictures are drawn about 1:1, where a mipmap chain would never be read.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, picture.width, picture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     picture.rgba.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

// Only the rows of the atlas that glyphs were baked into since the last upload are sent: all of it is
// four megabytes.
void Renderer::Gpu::uploadFont(const Font& font) {
    if (font.version() == fontVersion)
        return;
    int top = 0, bottom = Font::kAtlasSize;
    const bool some = fontVersion != 0 && font.rowsChangedSince(fontVersion, top, bottom);
    fontVersion = font.version();
    // Written through the active unit: the atlas's own, whether or not it was bound already.
    bindTexture(kFontUnit, fontTexture);
    activateUnit(kFontUnit);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (!some)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, Font::kAtlasSize, Font::kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                     font.atlas().data());
    else if (bottom > top)
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, top, Font::kAtlasSize, bottom - top, GL_RED, GL_UNSIGNED_BYTE,
                        font.atlas().data() + static_cast<size_t>(top) * Font::kAtlasSize);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

// All of the frame's instances in one upload, in the order drawMeshes() draws them.
void Renderer::Gpu::uploadInstances(const RenderFrame& frame) {
    instances.clear();
    for (const auto* list : {&frame.opaque, &frame.transparent})
        for (const MeshBatch* batch : *list)
            instances.insert(instances.end(), batch->instances.begin(), batch->instances.end());
    // Most frames the blocks stand where they stood: what the buffer holds is still right.
    const size_t bytes = instances.size() * sizeof(InstanceData);
    if (instances.empty() || (instances.size() <= uploadedInstances.size() &&
                              std::memcmp(instances.data(), uploadedInstances.data(), bytes) == 0))
        return;
    uploadedInstances = instances;
    bindArrayBuffer(instanceBuffer);
    if (instances.size() > instanceCapacity) {
        instanceCapacity = std::max(instances.size(), instanceCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity * sizeof(InstanceData)),
                     nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances.data());
}

// The screen's quads (text, buttons, pictures) mostly stand still: the same corners as the last frame's
// are not sent again. Changed ones go to new storage (not written over where the GPU may still read).
void Renderer::Gpu::uploadQuads(const RenderFrame& frame) {
    ensureQuadIndices(frame.quadCount());
    const std::vector<QuadVertex>& quads = frame.quadVertices;
    const size_t bytes = quads.size() * sizeof(QuadVertex);
    if (quads.size() == uploadedQuads.size() &&
        (bytes == 0 || std::memcmp(quads.data(), uploadedQuads.data(), bytes) == 0))
        return;
    uploadedQuads = quads;
    bindArrayBuffer(quadVertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), quads.data(), GL_STREAM_DRAW);
}

void Renderer::Gpu::ensureQuadIndices(size_t quads) {
    if (quads <= quadIndexCapacity)
        return;
    size_t capacity = std::max<size_t>(1024, quadIndexCapacity);
    while (capacity < quads)
        capacity *= 2;
    std::vector<uint32_t> indices;
    indices.reserve(capacity * 6);
    for (uint32_t q = 0; q < capacity; ++q) {
        uint32_t b = q * 4;
        indices.insert(indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
    bindVertexArray(quadVao);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    quadIndexCapacity = capacity;
}

// Each batch's instances have their own stretch of the instance buffer (`offset` moves on), uploaded
// with the frame's others before drawing.
void Renderer::Gpu::drawMeshes(const std::vector<MeshBatch*>& batches, size_t& offset,
                               const std::string& contentRoot) {
    for (const MeshBatch* batch : batches) {
        if (batch->instances.empty())
            continue;
        Mesh& m = meshFor(batch->meshId);
        bindVertexArray(m.vao);
        if (m.instanceOffset != offset) {
            // The pointers read the buffer bound when they are set.
            bindArrayBuffer(instanceBuffer);
            const GLsizei stride = sizeof(InstanceData);
            for (GLuint column = 0; column < 4; ++column)
                glVertexAttribPointer(
                    3 + column, 4, GL_FLOAT, GL_FALSE, stride,
                    offsetOf(offset + offsetof(InstanceData, model) + column * sizeof(Vec4)));
            glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride,
                                  offsetOf(offset + offsetof(InstanceData, color)));
            glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride,
                                  offsetOf(offset + offsetof(InstanceData, emission)));
            m.instanceOffset = offset;
        }
        showPicture(batch->textureId, contentRoot);
        glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(batch->instances.size()));
        offset += batch->instances.size() * sizeof(InstanceData);
    }
}

// A mesh without a picture never samples one (its instances or parts say so): whatever unit 0 holds
// may stay.
void Renderer::Gpu::showPicture(int textureId, const std::string& contentRoot) {
    if (textureId != 0)
        bindTexture(0, textureFor(textureId, contentRoot, TextureUse::Scaled));
}

// Merged meshes feed the mesh program their corners as the meshes have them, with each corner's part;
// the parts' places come as a uniform.
Renderer::Gpu::MergedBuffers& Renderer::Gpu::mergedBuffers(size_t index) {
    while (merged.size() <= index) {
        MergedBuffers buffers;
        makeVertexArray(buffers.vao, buffers.vertices, buffers.indices);
        const GLsizei stride = sizeof(MergedVertex);
        floatAttribute(0, 3, stride, offsetof(MergedVertex, position));
        floatAttribute(1, 3, stride, offsetof(MergedVertex, normal));
        floatAttribute(2, 2, stride, offsetof(MergedVertex, uv));
        floatAttribute(9, 1, stride, offsetof(MergedVertex, part));
        forgetState();
        merged.push_back(buffers);
    }
    return merged[index];
}

// Sent when the batch's list of meshes changed (a part shown or hidden); its indices often stay the same.
void Renderer::Gpu::uploadMerged(const MergedBatch& batch, MergedBuffers& buffers) {
    bindArrayBuffer(buffers.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.vertices.size() * sizeof(MergedVertex)),
                 batch.vertices.data(), GL_STATIC_DRAW);
    if (batch.indices == buffers.indexCopy)
        return;
    buffers.indexCopy = batch.indices;
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.indices.size() * sizeof(uint32_t)),
                 batch.indices.data(), GL_STATIC_DRAW);
}

void Renderer::Gpu::drawMerged(const RenderFrame& frame, const std::string& contentRoot) {
    for (size_t index = 0; index < frame.merged.size(); ++index) {
        const MergedBatch* merged = frame.merged[index];
        MergedBuffers& buffers = mergedBuffers(index);
        bindVertexArray(buffers.vao);
        if (merged->version == 0 || merged->version != buffers.version) {
            uploadMerged(*merged, buffers);
            buffers.version = merged->version;
        }
        setParts(merged->parts);
        showPicture(merged->textureId, contentRoot);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(merged->indices.size()), GL_UNSIGNED_INT, nullptr);
    }
}

// The uniform holds one batch's parts at a time: with one merged batch, parts standing still are not
// sent again.
void Renderer::Gpu::setParts(const std::vector<MergedPart>& parts) {
    static_assert(sizeof(MergedPart) == 5 * sizeof(Vec4));
    std::vector<MergedPart>& held = mesh.held.parts;
    if (!parts.empty() && held.size() == parts.size() &&
        std::memcmp(held.data(), parts.data(), parts.size() * sizeof(MergedPart)) == 0)
        return;
    held = parts;
    if (!parts.empty())
        glUniform4fv(mesh.parts, static_cast<GLsizei>(parts.size() * 5),
                     glm::value_ptr(parts.front().rows[0]));
}

// Screen quads lie at the near plane (the background's at the far one), so the depth test passes them
// where it should without being switched off.
void Renderer::Gpu::drawQuads(const RenderFrame& frame, QuadPass pass, const std::string& contentRoot) {
    bool any = false;
    for (const QuadDraw& draw : frame.quadDraws) {
        if (draw.pass != pass || draw.quadCount == 0)
            continue;
        if (!any) {
            useProgram(quad.id);
            const glm::mat4 matrix = pass == QuadPass::World ? frame.viewProjection
                                                             : glm::ortho(0.0f, frame.screenSize.x, 0.0f,
                                                                          frame.screenSize.y, -1.0f, 1.0f);
            if (changes(quad.heldMatrix, matrix))
                glUniformMatrix4fv(quad.matrix, 1, GL_FALSE, glm::value_ptr(matrix));
            bindVertexArray(quadVao);
            // The background's quads turn clockwise as the meshes do and are drawn either way; the
            // others are seen from both sides.
            if (pass != QuadPass::Background)
                setCulling(false);
            // World quads (text, particles) blend over each other whatever their depths; the screen's
            // lie at the near plane, where what they write is never read.
            if (pass == QuadPass::World)
                setDepthWrites(false);
            any = true;
        }
        // Each picture stays on its slot's unit from frame to frame while the screen shows it. One
        // uploaded on first use is bound where the active unit was, the font's perhaps: all are bound
        // after.
        TextureUse use = pass == QuadPass::World ? TextureUse::Scaled : TextureUse::Screen;
        std::array<GLuint, QuadDraw::kPictures> textures{};
        for (size_t slot = 0; slot < textures.size(); ++slot)
            textures[slot] = draw.pictures[slot] != 0 ? textureFor(draw.pictures[slot], contentRoot, use) : 0;
        bindTexture(kFontUnit, fontTexture);
        for (size_t slot = 0; slot < textures.size(); ++slot)
            if (textures[slot] != 0)
                bindTexture(kFirstPictureUnit + static_cast<int>(slot), textures[slot]);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(draw.quadCount * 6), GL_UNSIGNED_INT,
                       offsetOf(draw.firstQuad * 6 * sizeof(uint32_t)));
    }
}

Renderer::Renderer(std::string contentRoot, int samples)
    : collector_(std::move(contentRoot)), samples_(samples) {}

// Defined here, where Gpu is a complete type, because destroying `gpu_` needs its destructor.
Renderer::~Renderer() = default;

void Renderer::render(Scene& scene, Vec2 drawableSize) {
    plan(scene, drawableSize);
    draw();
}

// The planned frame stays in the collector until the next plan(), and draw() takes it from there.
void Renderer::plan(Scene& scene, Vec2 drawableSize) {
    collector_.collect(scene, drawableSize);
}

void Renderer::draw() {
    drawFrame(collector_.frame(), &collector_.font());
#ifdef __EMSCRIPTEN__
    // Pictures first drawn once the game runs are decoded by the browser, off the main thread.
    gpu_->picturesInBackground = true;
#else
    gpu_->checkTargets();
#endif
    logFaults();
}

bool Renderer::checkFrameTargets() {
    if (!gpu_ || !gpu_->targetsUnchecked)
        return false;
    gpu_->checkTargets();
    logFaults();
    return true;
}

bool Renderer::frameTargetsUnchecked() const {
    return gpu_ && gpu_->targetsUnchecked;
}

void Renderer::logFaults() {
    for (const std::string& fault : gpu_->faults)
        Log::error(fault);
    gpu_->faults.clear();
}

bool Renderer::uploadAhead(Scene& scene, Vec2 drawableSize) {
    switch (ahead_) {
        case Ahead::Font:
            collector_.font();
            ahead_ = Ahead::Plan;
            return false;
        case Ahead::Plan: {
            // Baking a frame's glyphs takes longer than a piece may: the plan is made again, baking more
            // glyphs each time, until it needs none that are not baked.
            constexpr double kBakingSeconds = 0.012;
            Font& font = collector_.font();
            font.bakeUntil(wallSeconds() + kBakingSeconds);
            const RenderFrame& frame = collector_.collect(scene, drawableSize);
            const bool complete = !font.bakesRefused();
            font.bakeFreely();
            if (!complete)
                return false;
            listUploads(frame);
            ahead_ = Ahead::Uploads;
            return false;
        }
        case Ahead::Uploads:
            break;
        case Ahead::Done:
            return true;
    }
    Gpu& gpu = this->gpu();
    if (uploads_.empty()) {
        gpu.uploadFont(collector_.font());
        ahead_ = Ahead::Done;
        return true;
    }
    Upload upload = uploads_.back();
    uploads_.pop_back();
    const std::string& root = collector_.contentRoot();
    switch (upload.kind) {
        case Upload::Kind::Mesh:
            gpu.meshFor(upload.id);
            break;
        case Upload::Kind::ScaledPicture:
            gpu.textureFor(upload.id, root, Gpu::TextureUse::Scaled);
            break;
        case Upload::Kind::ScreenPicture:
            gpu.textureFor(upload.id, root, Gpu::TextureUse::Screen);
            break;
    }
    return false;
}

// What drawing `frame` would upload, each once.
void Renderer::listUploads(const RenderFrame& frame) {
    std::set<std::pair<int, int>> listed;
    auto add = [&](Upload::Kind kind, int id) {
        if (kind != Upload::Kind::Mesh && id == 0)
            return;
        if (listed.insert({static_cast<int>(kind), id}).second)
            uploads_.push_back({kind, id});
    };
    for (const auto* batches : {&frame.opaque, &frame.transparent})
        for (const MeshBatch* batch : *batches) {
            add(Upload::Kind::Mesh, batch->meshId);
            add(Upload::Kind::ScaledPicture, batch->textureId);
        }
    for (const MergedBatch* merged : frame.merged)
        add(Upload::Kind::ScaledPicture, merged->textureId);
    for (const QuadDraw& draw : frame.quadDraws)
        for (int picture : draw.pictures)
            add(draw.pass == QuadPass::World ? Upload::Kind::ScaledPicture : Upload::Kind::ScreenPicture,
                picture);
}

Renderer::Gpu& Renderer::gpu() {
    if (!gpu_) {
        gpu_ = std::make_unique<Gpu>();
        gpu_->startPrograms();
    }
    if (!gpu_->programsCreated)
        gpu_->createPrograms();
    return *gpu_;
}

void Renderer::drawFrame(const RenderFrame& frame, const Font* font) {
    Gpu& gpu = this->gpu();
    int w = std::max(1, static_cast<int>(frame.screenSize.x));
    int h = std::max(1, static_cast<int>(frame.screenSize.y));
    gpu.resize(w, h, samples_);

    // Uploads first: every draw below reads from these buffers.
    gpu.uploadInstances(frame);
    gpu.uploadQuads(frame);
    if (font && frame.quadCount() > 0)
        gpu.uploadFont(*font);

    gpu.bindDrawTarget();
    if (gpu.viewportSize != glm::ivec2(w, h)) {
        glViewport(0, 0, w, h);
        gpu.viewportSize = {w, h};
    }
    gpu.setDepthWrites(true);
    if (gpu.changes(gpu.heldClearColor, frame.clearColor))
        glClearColor(frame.clearColor.r, frame.clearColor.g, frame.clearColor.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!frame.hasCamera)
        gpu.drawQuads(frame, QuadPass::Background, collector_.contentRoot());

    // Blending stays on throughout: opaque meshes leave the fragment shader with alpha 1, which blends
    // to exactly their colour.
    if (frame.hasCamera) {
        gpu.useProgram(gpu.mesh.id);
        gpu.setMeshFrame(frame);
        gpu.setCulling(true);
        gpu.setCutout(true);
        size_t instanceOffset = 0;
        gpu.drawMeshes(frame.opaque, instanceOffset, collector_.contentRoot());
        gpu.drawMerged(frame, collector_.contentRoot());
        // The sky after the opaque meshes, behind them: a software renderer shades only the pixels they
        // left uncovered (the planet covers most of the screen), and the picture is the same. Where it
        // is drawn the depth is already the far plane's.
        gpu.drawQuads(frame, QuadPass::Background, collector_.contentRoot());
        if (!frame.transparent.empty()) {
            gpu.setDepthWrites(false);
            gpu.useProgram(gpu.mesh.id);
            gpu.setCulling(true);
            gpu.setCutout(false);
            gpu.drawMeshes(frame.transparent, instanceOffset, collector_.contentRoot());
        }
        gpu.drawQuads(frame, QuadPass::World, collector_.contentRoot());
    }
    gpu.drawQuads(frame, QuadPass::OverScene, collector_.contentRoot());
    gpu.drawQuads(frame, QuadPass::Overlay, collector_.contentRoot());

    gpu.showFrame();
}

bool Renderer::writeScreenshot(const std::string& pngPath) {
    if (!gpu_ || !gpu_->drewFrame)
        return false;
    int w = gpu_->width, h = gpu_->height;
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, gpu_->shownFramebuffer());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    gpu_->boundFramebuffer = Gpu::kUnknown;
    // GL reads bottom row first; pictures start at the top.
    size_t row = static_cast<size_t>(w) * 4;
    std::vector<uint8_t> flipped(pixels.size());
    for (int y = 0; y < h; ++y)
        std::copy_n(&pixels[static_cast<size_t>(h - 1 - y) * row], row,
                    &flipped[static_cast<size_t>(y) * row]);
    for (size_t i = 3; i < flipped.size(); i += 4)
        flipped[i] = 255;
    return Image::writePng(pngPath, w, h, flipped.data());
}

}  // namespace eng
