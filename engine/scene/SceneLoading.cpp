#include "engine/scene/SceneLoading.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/anim/ClipLibrary.h"
#include "engine/scene/Content.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneBuild.h"

namespace eng {

namespace {

bool mayNameTemplate(const std::string& text) {
    // Long strings are texts, not names: they need no look at the disk.
    return text.size() < 200 && Content::isTemplateName(text);
}

}  // namespace

SceneLoading::SceneLoading(Engine& engine, std::string sceneName)
    : engine_(engine), sceneName_(std::move(sceneName)) {}

SceneLoading::~SceneLoading() = default;

bool SceneLoading::step() {
    if (built_)
        return true;
    Content& content = engine_.content();
    if (!filesListed_) {
        filesListed_ = true;
        listTemplateFiles();
        return false;
    }
    if (!listed_) {
        listed_ = true;
        try {
            listTemplatesNamedIn(content.readJson(Content::sceneFile(sceneName_)));
        } catch (const ContentError&) {
            // The build below says what is wrong with the file.
        }
        return false;
    }
    while (!pending_.empty()) {
        std::string name = pending_.back();
        if (content.hasTemplate(name)) {
            pending_.pop_back();
            continue;
        }
        if (expanded_.insert(name).second) {
            try {
                nlohmann::json& file = read_[name] = content.readJson(Content::templateFile(name));
                listTemplatesNamedIn(file);
            } catch (const ContentError&) {
                read_.erase(name);
            }
            // The ones it names go first, each in a step of its own; then it is built, in a step apart
            // from its reading, as the largest take tens of milliseconds for each on a slow phone.
            return false;
        }
        pending_.pop_back();
        loadAhead(name);
        return false;
    }
    if (!clips_.empty()) {
        loadClipAhead(clips_.back());
        clips_.pop_back();
        return false;
    }
    // The scene itself, a top-level node at a time, as Engine::loadSceneNow would build it at once.
    if (!build_)
        build_ = std::make_unique<SceneBuild>(content, engine_.resetScene(sceneName_), sceneName_);
    if (!build_->step())
        return false;
    build_.reset();
    built_ = true;
    return true;
}

void SceneLoading::listTemplatesNamedIn(const nlohmann::json& file) {
    std::vector<const nlohmann::json*> open{&file};
    while (!open.empty()) {
        const nlohmann::json* value = open.back();
        open.pop_back();
        if (value->is_structured()) {
            for (const auto& item : *value)
                open.push_back(&item);
            continue;
        }
        if (!value->is_string())
            continue;
        const std::string& text = value->get_ref<const std::string&>();
        if (ClipLibrary::mayNameClip(text) && !engine_.clips().has(text) &&
            std::find(clips_.begin(), clips_.end(), text) == clips_.end())
            clips_.push_back(text);
        if (!namesTemplate(text) || engine_.content().hasTemplate(text))
            continue;
        // Listed again when a template names one listed before: it must come before that template.
        pending_.push_back(text);
    }
}

bool SceneLoading::namesTemplate(const std::string& text) const {
    return mayNameTemplate(text) && templateFiles_.count(text) != 0;
}

// One walk over the templates' folder instead of a look at the disk for every string of every file: in
// a browser each look walks the in-memory file system's path, and the strings number in the thousands.
void SceneLoading::listTemplateFiles() {
    const std::filesystem::path folder = engine_.content().root() + "/templates";
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::filesystem::path& file = it->path();
        if (file.extension() == ".json" && it->is_regular_file(ec))
            templateFiles_.insert(file.lexically_relative(folder).replace_extension().generic_string());
    }
}

void SceneLoading::loadAhead(const std::string& name) {
    auto read = read_.find(name);
    try {
        if (read != read_.end())
            engine_.content().loadTemplate(name, read->second);
        else
            engine_.content().loadTemplate(name);
    } catch (const ContentError&) {
        // Reported by the scene's build if the scene uses it.
    }
    if (read != read_.end())
        read_.erase(read);
}

// Its animators would read it the first time they play it, in a frame of play.
void SceneLoading::loadClipAhead(const std::string& path) {
    try {
        engine_.clips().load(path);
    } catch (const ContentError&) {
        // Reported by the animator that plays it, as it would have been without the head start.
    }
}

}  // namespace eng
