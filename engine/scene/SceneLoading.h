#pragma once
// Loads a scene a piece at a time, so that a host with a frame to keep (a browser's page, a loading
// screen) gets the thread back between the pieces: each step() reads one file or builds one of the
// templates the scene names (the templates those name first), and the last ones build the scene
// itself from the templates now cached (see SceneBuild), as Engine::loadSceneNow would.
//
//   eng::SceneLoading loading(engine, "Main");
//   while (!loading.step()) { ... hand the frame back ... }
//
// A template is known by name wherever a string in a scene or template file names one of the files in
// the templates' folder; a clip's file likewise (a string "clips/....json"), read after the templates,
// one a step.
// Loading one ahead is only a head start: one that fails is left for the scene's build, which reports
// it where the scene uses it, as it would have without the head start.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng {

class Engine;
class SceneBuild;

class SceneLoading {
  public:
    SceneLoading(Engine& engine, std::string sceneName);
    ~SceneLoading();

    // One piece of the work; true once the scene is built (later calls do nothing and say true).
    // Throws ContentError as Engine::loadSceneNow does.
    bool step();

  private:
    void listTemplatesNamedIn(const nlohmann::json& file);
    bool namesTemplate(const std::string& text) const;
    void listTemplateFiles();
    void loadAhead(const std::string& name);
    void loadClipAhead(const std::string& path);

    Engine& engine_;
    std::string sceneName_;
    bool filesListed_ = false;  // the templates' folder, in a step of its own
    bool listed_ = false;
    bool built_ = false;
    // Templates still to load, the next on top; each one's own are listed above it before it loads.
    std::vector<std::string> pending_;
    std::set<std::string> templateFiles_;  // the names of the templates' files, listed once
    std::set<std::string> expanded_;
    std::vector<std::string> clips_;              // clips named in the files read, still to read
    std::map<std::string, nlohmann::json> read_;  // files of templates listed but not loaded yet
    std::unique_ptr<SceneBuild> build_;
};

}  // namespace eng
