#pragma once
// The persistent data directory: where the game keeps what must outlive the process.
// Writes are atomic (a temporary file beside the target, then a rename), so a crash in the middle of a
// write leaves either the old content or the new one, never a mix.

#include <optional>
#include <string>

namespace eng {

class DataDirectory {
  public:
    // `path` empty: the platform's user data folder.
    explicit DataDirectory(std::string path = {});

    // The directory, without a trailing separator. Created on first use.
    const std::string& path() const { return path_; }

    static bool fileExists(const std::string& file);
    // The whole text of `file`; nullopt when it cannot be read.
    static std::optional<std::string> readAllText(const std::string& file);
    // Replaces the whole content of `file` atomically. Returns false (and leaves the old file) on failure.
    static bool writeAllText(const std::string& file, const std::string& text);

    static std::string defaultPath();

  private:
    std::string path_;
};

}  // namespace eng
