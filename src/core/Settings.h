#pragma once
// The player's choices that are no part of the game's progress (for now: whether the sound is muted).
// They live in their own small file in the data directory, beside the five save files, so those keep
// their format. A settings file that cannot be read never stops the game and never touches the saves:
// the defaults are used, an error line names the file, and the next change writes a good one.
//
//   settings.json    {"muted":true}

#include <string>

namespace game {

struct Settings {
    static constexpr const char* kFile = "/settings.json";

    bool muted = false;

    // The settings in `file`; the defaults when there is none or it cannot be read.
    static Settings load(const std::string& file);
    // Replaces `file` atomically; false (with an error line) when it cannot be written.
    bool save(const std::string& file) const;
};

}  // namespace game
