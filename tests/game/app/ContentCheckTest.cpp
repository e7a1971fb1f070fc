// Loads every scene and template in content/ and fails on a missing reference, an unknown component
// or an unknown field (run alone with `ctest -R content`).

#include <gtest/gtest.h>

#include <filesystem>

#include "TestEngine.h"
#include "app/GameComponents.h"

namespace game {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> contentFiles(const std::string& folder) {
    std::vector<std::string> names;
    fs::path root = fs::path(COREBREAKER_CONTENT_DIR) / folder;
    if (!fs::exists(root))
        return names;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.path().extension() != ".json")
            continue;
        names.push_back(fs::relative(entry.path(), root).replace_extension().generic_string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(content_check, EveryTemplateLoads) {
    eng::TestEngine t(1.0 / 60.0, gameComponentRegistry());
    for (const auto& name : contentFiles("templates")) {
        try {
            t.engine().content().loadTemplate(name);
        } catch (const eng::ContentError& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

TEST(content_check, EverySceneLoadsAndRunsAFrame) {
    auto scenes = contentFiles("scenes");
    ASSERT_FALSE(scenes.empty());
    for (const auto& name : scenes) {
        eng::TestEngine t(1.0 / 60.0, gameComponentRegistry());
        try {
            t.engine().loadSceneNow(name);
            t.step();
        } catch (const eng::ContentError& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

}  // namespace
}  // namespace game
