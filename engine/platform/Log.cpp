/*
 * Each logged line passes through write(), which stores it in one shared LogState and then copies
 * it to the file and the console if those are on. Searches see only the stored lines, so trimmed
 * or cleared ones are no longer found.
 */
#include "engine/platform/Log.h"

#include <algorithm>

namespace eng {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const {
        if (file)
            std::fclose(file);
    }
};

struct LogState {
    std::vector<LogLine> lines;
    std::unique_ptr<std::FILE, FileCloser> file;
    bool echo = false;
    bool fileFailed = false;
    size_t keepLimit = 100000;
};

LogState& state() {
    // Built on first use, so static initialisers elsewhere can already log.
    static LogState instance;
    return instance;
}

}  // namespace

void Log::info(std::string_view text) {
    write(LogLevel::Info, text);
}
void Log::error(std::string_view text) {
    write(LogLevel::Error, text);
}

const std::vector<LogLine>& Log::lines() {
    // The live list, not a copy: a later write or clear() can invalidate iterators into it.
    return state().lines;
}
void Log::clear() {
    state().lines.clear();
}

bool Log::contains(std::string_view text, LogLevel level) {
    const auto& lines = state().lines;
    return std::any_of(lines.begin(), lines.end(),
                       [&](const LogLine& line) { return line.level == level && line.text == text; });
}

int Log::count(std::string_view text) {
    const auto& lines = state().lines;
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [&](const LogLine& line) { return line.text == text; }));
}

bool Log::openFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file)
        return false;
    // Closes any earlier mirror; a failed open returns before this and leaves that mirror running.
    state().file.reset(file);
    state().fileFailed = false;
    return true;
}

bool Log::fileFailed() {
    return state().fileFailed;
}

bool Log::closeFile() {
    LogState& s = state();
    // release() gives up ownership first, so FileCloser cannot close the file a second time.
    if (s.file && std::fclose(s.file.release()) != 0)
        s.fileFailed = true;
    return !s.fileFailed;
}

void Log::setEcho(bool echo) {
    state().echo = echo;
}
void Log::setKeepLimit(size_t limit) {
    state().keepLimit = limit;
}

void Log::write(LogLevel level, std::string_view text) {
    LogState& s = state();
    // Drops the older half at once, so trimming is rare: at 100000 kept lines, the next write
    // leaves 50001.
    if (s.lines.size() >= s.keepLimit)
        s.lines.erase(s.lines.begin(), s.lines.begin() + s.lines.size() / 2);
    s.lines.push_back({level, std::string(text)});
    const char* tag = level == LogLevel::Info ? "info" : "error";
    if (s.file) {
        int written =
            std::fprintf(s.file.get(), "%s: %.*s\n", tag, static_cast<int>(text.size()), text.data());
        // Flushing each line makes a full disk show up here and keeps the file current if the run
        // crashes.
        if (written < 0 || std::fflush(s.file.get()) != 0)
            s.fileFailed = true;
    }
    // Information to standard output and errors to standard error, so a browser's console tells them apart.
    if (s.echo)
        std::fprintf(level == LogLevel::Info ? stdout : stderr, "%s: %.*s\n", tag,
                     static_cast<int>(text.size()), text.data());
}

}  // namespace eng
