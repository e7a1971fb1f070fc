#pragma once
// The GL half of the renderer: each frame it asks the RenderCollector for the plan and draws it with
// OpenGL ES 3.0 into an off-screen multisampled target, which is then copied to the window. The last
// frame stays readable for screenshots. Needs a current GL context (a Window); headless runs use the
// RenderCollector alone.
//
//   eng::Renderer renderer(engine.content().root());
//   engine.render = [&](eng::Scene& scene) { renderer.render(scene, window->drawableSize()); };
//   ... renderer.writeScreenshot("out.png");

#include <memory>
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/FrameStats.h"
#include "engine/render/RenderCollector.h"

namespace eng {

class Scene;

class Renderer {
  public:
    // Samples per pixel of the frame target; kDeviceSamples picks them for the device: none on a software
    // renderer, where 4x multisampling costs more than the rest of the first frame, 4 on a GPU.
    static constexpr int kDeviceSamples = -1;
    explicit Renderer(std::string contentRoot, int samples = kDeviceSamples);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws the scene (its main camera's view, then its overlay) at `drawableSize` pixels.
    void render(Scene& scene, Vec2 drawableSize);
    // render() in its two halves, for a caller with work between them: plan() is the CPU's (it needs no
    // GL context), draw() draws the frame last planned with GL.
    void plan(Scene& scene, Vec2 drawableSize);
    void draw();
    const FrameStats& stats() const { return collector_.stats(); }
    RenderCollector& collector() { return collector_; }

    // Gets the GL side ready for frames of `drawableSize` before the first one: compiles the programs,
    // makes the frame targets and draws each kind of draw once into a corner of them, since a driver
    // builds its shader variants at the first draw in each state (about a tenth of a second of the
    // first frame on a software renderer). Logs nothing (the next draw() logs what went wrong) and
    // touches only the GL side, so it may run on a thread of its own that holds the GL context while the
    // game's thread loads the scene and even plan()s the first frame.
    void warmUp(Vec2 drawableSize);
    // warmUp() in pieces, for a host with no thread for it: each call does one and says what is left.
    // Where the browser links programs on its own, the piece that reads how the link went waits for it:
    // that piece is left for a later call (Waiting) unless `finish`.
    enum class WarmUpState { Busy, Waiting, Done };
    WarmUpState warmUpStep(Vec2 drawableSize, bool finish);

    // Before the first frame, one piece of what drawing `scene` as it is now will need, so that a host
    // with a frame to keep gets the thread back between the pieces: the text atlas, a plan of the
    // frame, then one mesh or picture of it onto the GPU a call. True when nothing is left (a later
    // frame uploads whatever it needs that was not there yet, as always). Needs the GL context.
    bool uploadAhead(Scene& scene, Vec2 drawableSize);

    // Whether the frame targets made since the last check are complete, logged as draw() logs faults.
    // Natively draw() asks; in the browser the answer waits for the GPU process, so the host asks in a
    // moment of its own (after the first frame, after a resize). True when it asked.
    bool checkFrameTargets();
    // Whether checkFrameTargets() has something to ask.
    bool frameTargetsUnchecked() const;

    // Writes the last rendered frame as a PNG (rows in picture order). False when nothing was drawn yet
    // or the file cannot be written.
    bool writeScreenshot(const std::string& pngPath);

  private:
    struct Gpu;
    Gpu& gpu();  // made on first use
    // The GL half of render(); `font` is the text atlas to upload when the frame has quads.
    void drawFrame(const RenderFrame& frame, const Font* font);
    void logFaults();

    struct Upload {
        enum class Kind { Mesh, ScaledPicture, ScreenPicture } kind;
        int id;
    };
    void listUploads(const RenderFrame& frame);

    RenderCollector collector_;
    std::unique_ptr<Gpu> gpu_;
    int samples_;
    void warmUpFrame(Vec2 drawableSize);
    enum class Warming { Programs, Link, Targets, Frame, Done } warming_ = Warming::Programs;
    enum class Ahead { Font, Plan, Uploads, Done } ahead_ = Ahead::Font;
    std::vector<Upload> uploads_;
};

}  // namespace eng
