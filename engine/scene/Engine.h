#pragma once
// The engine: the clocks, the content, the input state, the persistent data directory with its save
// writer, and the current scene. One step() is one frame, in the frame order:
//   clocks advance; (before-frame hook: input is fed); start phase; update phase; deferred routines;
//   services (tweens); render hook; end-of-frame routines; removals; a requested scene load; what the
//   frame staged for saving is committed to the save writer.
// step() never blocks, so a browser's animation frame or a phone's display link can drive it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/anim/ClipLibrary.h"
#include "engine/math/Math.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/Input.h"
#include "engine/platform/SaveWriter.h"
#include "engine/scene/Content.h"
#include "engine/scene/Scene.h"
#include "engine/time/Clock.h"

namespace eng {

struct EngineConfig {
    double fixedDelta = 0.0;  // > 0: virtual clock
    std::string contentDir;   // empty: eng::defaultContentFolder()
    std::string dataDir;      // empty: the platform's user data folder
    Vec2 screenSize{1080.0f, 1920.0f};
    bool headless = true;
};

class Engine {
  public:
    Engine(EngineConfig config, ComponentRegistry registry);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Clock& clock() { return clock_; }
    const Clock& clock() const { return clock_; }
    Content& content() { return content_; }
    // The clips, kept from scene to scene.
    ClipLibrary& clips() { return clips_; }
    Input& input() { return input_; }
    DataDirectory& dataDirectory() { return dataDirectory_; }
    // Writes the data directory's save sets off the frame (see SaveWriter).
    SaveWriter& saveWriter() { return saveWriter_; }
    Vec2 screenSize() const { return screenSize_; }
    void setScreenSize(Vec2 size) { screenSize_ = size; }
    bool headless() const { return config_.headless; }

    Scene& scene() { return *scene_; }
    // Counts the scenes made so far, so an observer can tell that a new one replaced the last.
    uint64_t sceneLoads() const { return sceneLoads_; }
    // Replaces the current scene with the named one from the next frame on.
    void loadScene(std::string name);
    // Replaces the current scene at once. Throws ContentError.
    void loadSceneNow(const std::string& name);
    // Replaces the current scene with an empty one (tests, tools).
    Scene& resetScene(std::string name = "Untitled");

    void step();
    // step() in three parts, for a host with work between them (a browser's page uploading what the
    // first frame draws, in pieces): beginStep() advances the clock, calls beforeFrame and starts the
    // components that are new; updateStep() runs the frame's logic; finishStep() draws it and ends it.
    void beginStep();
    void updateStep();
    void finishStep();
    // For a host that must hand the thread back within a frame (a browser's page while a planet builds):
    // beginStep() with its start phase in pieces of about `budgetSeconds` (Scene::startPhaseFor). The
    // first call begins the frame; false while its starts go on (call again, and nothing else of the
    // engine in between); true once they are done, where beginStep() would have returned.
    bool beginStepFor(double budgetSeconds);
    // step() in the same pieces: true once the frame is done. The frames are those step() makes.
    bool stepFor(double budgetSeconds);
    // Whether a frame has begun and waits for its starts (beginStepFor, stepFor).
    bool frameBegun() const { return frameBegun_; }
    // Tells every started component that the application quits, then writes what is left to save.
    void quit();

    // Called in every frame right after the clocks advance (the platform feeds input here).
    std::function<void()> beforeFrame;
    // Called in every frame between the tweens and the end-of-frame routines.
    std::function<void(Scene&)> render;

  private:
    void replaceScene(std::unique_ptr<Scene> next);

    EngineConfig config_;
    Clock clock_;
    Content content_;
    ClipLibrary clips_;
    Input input_;
    DataDirectory dataDirectory_;
    SaveWriter saveWriter_;
    Vec2 screenSize_;
    std::unique_ptr<Scene> scene_;
    std::string pendingScene_;
    bool quit_ = false;
    bool frameBegun_ = false;
    uint64_t sceneLoads_ = 0;
};

}  // namespace eng
