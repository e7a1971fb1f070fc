#pragma once
// The engine's log: information and error lines. Class-level, so that any code can write to it; the
// lines are kept (for tests and the dump) and optionally mirrored to a file and to stderr.

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
  public:
    static void info(std::string_view text);
    static void error(std::string_view text);

    // Lines written since the last clear (or start-up).
    static const std::vector<LogLine>& lines();
    static void clear();
    static bool contains(std::string_view text, LogLevel level);
    static int count(std::string_view text);

    // Mirrors every following line to `path`. Returns false when the file cannot be opened.
    static bool openFile(const std::string& path);
    // True once a line could not be written to that file (a full disk): the mirror is then incomplete.
    static bool fileFailed();
    // Closes the file; false when what was written to it did not all reach it.
    static bool closeFile();
    // Also echo lines to stderr (off in tests).
    static void setEcho(bool echo);
    // Caps the number of kept lines, so that a long run does not grow without end.
    static void setKeepLimit(size_t limit);

  private:
    static void write(LogLevel level, std::string_view text);
};

}  // namespace eng
