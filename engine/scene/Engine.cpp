#include "engine/scene/Engine.h"

#include "engine/platform/ContentFolder.h"

namespace eng {

Engine::Engine(EngineConfig config, ComponentRegistry registry)
    : config_(std::move(config)),
      clock_(config_.fixedDelta),
      content_(config_.contentDir.empty() ? defaultContentFolder() : config_.contentDir, std::move(registry)),
      clips_(content_),
      dataDirectory_(config_.dataDir),
      saveWriter_(dataDirectory_.path()),
      screenSize_(config_.screenSize),
      scene_(std::make_unique<Scene>(*this, "Untitled")) {}

Engine::~Engine() {
    // The scene's components may still read the engine while they go.
    scene_.reset();
}

void Engine::loadScene(std::string name) {
    pendingScene_ = std::move(name);
}

void Engine::replaceScene(std::unique_ptr<Scene> next) {
    // The old scene goes first: its components are released before the new ones are created, so nothing
    // of the old scene can answer an event of the new one.
    scene_.reset();
    scene_ = std::move(next);
    ++sceneLoads_;
    // A pause belongs to the scene that asked for it; the next one starts running.
    clock_.setPaused(false);
}

void Engine::loadSceneNow(const std::string& name) {
    replaceScene(std::make_unique<Scene>(*this, name));
    content_.buildScene(*scene_, name);
}

Scene& Engine::resetScene(std::string name) {
    replaceScene(std::make_unique<Scene>(*this, std::move(name)));
    return *scene_;
}

void Engine::step() {
    beginStep();
    updateStep();
    finishStep();
}

void Engine::beginStep() {
    if (!frameBegun_) {
        clock_.advance();
        if (beforeFrame)
            beforeFrame();
    }
    frameBegun_ = false;
    scene_->startPhase();
}

bool Engine::beginStepFor(double budgetSeconds) {
    if (!frameBegun_) {
        clock_.advance();
        frameBegun_ = true;
        if (beforeFrame)
            beforeFrame();
    }
    if (!scene_->startPhaseFor(budgetSeconds))
        return false;
    frameBegun_ = false;
    return true;
}

bool Engine::stepFor(double budgetSeconds) {
    if (!beginStepFor(budgetSeconds))
        return false;
    updateStep();
    finishStep();
    return true;
}

void Engine::updateStep() {
    scene_->updatePhase();
    scene_->resumeRoutines();
    scene_->advanceServices();
}

void Engine::finishStep() {
    if (render)
        render(*scene_);
    scene_->endOfFrame();
    scene_->applyRemovals();
    if (!pendingScene_.empty()) {
        std::string name = std::move(pendingScene_);
        pendingScene_.clear();
        loadSceneNow(name);
    }
    // Last, so that a new scene's first save (a first launch's initial data) goes with this frame.
    saveWriter_.commit();
}

void Engine::quit() {
    if (quit_)
        return;
    quit_ = true;
    scene_->quit();
    saveWriter_.flush();
}

}  // namespace eng
