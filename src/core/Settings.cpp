/*
 * Loads and saves the mute choice as a small JSON object. Loading falls back to the defaults when
 * the file is missing, unreadable or malformed, and logs an error only in the last two cases;
 * saving writes the text first and then has the data directory persist it.
 */
#include "core/Settings.h"

#include <nlohmann/json.hpp>

#include "engine/platform/DataDirectory.h"
#include "engine/platform/Log.h"

namespace game {

Settings Settings::load(const std::string& file) {
    Settings settings;
    if (!eng::DataDirectory::fileExists(file))
        return settings;
    auto text = eng::DataDirectory::readAllText(file);
    std::string fault = "it cannot be read";
    if (text) {
        // Keys this version does not know are left alone, so a newer file still gives its mute.
        nlohmann::json json = nlohmann::json::parse(*text, nullptr, false);
        // Parsing without exceptions turns bad text into a discarded value, which is no object and
        // so ends in the error below; {"muted":1} ends there too, while {} passes as unmuted.
        if (json.is_object() && (!json.contains("muted") || json["muted"].is_boolean())) {
            settings.muted = json.value("muted", false);
            return settings;
        }
        fault = "it is not a settings object";
    }
    eng::Log::error("Settings: " + file + " is spoiled (" + fault + "); the defaults are used");
    return Settings{};
}

bool Settings::save(const std::string& file) const {
    nlohmann::json json = {{"muted", muted}};
    if (!eng::DataDirectory::writeAllText(file, json.dump())) {
        eng::Log::error("Settings: cannot write " + file);
        return false;
    }
    eng::DataDirectory::persist();
    return true;
}

}  // namespace game
