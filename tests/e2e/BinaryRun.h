#pragma once
// Runs the real corebreaker binary, headless, and reads back what it left: exit code, stderr, the
// files in its data directory and its dump.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace e2e {

struct RunResult {
    int exitCode = -1;
    std::string errors;  // what the binary wrote to stderr
};

// Runs the binary with `args` (each passed as one argument, no shell). A `fileSizeLimit` (bytes) makes
// every write beyond it fail as on a full disk.
RunResult runBinary(const std::vector<std::string>& args, long fileSizeLimit = -1);

std::string readFile(const std::string& path);
nlohmann::json readJsonFile(const std::string& path);
// The text lines of a dump's log, in order.
std::vector<std::string> logTexts(const nlohmann::json& dump);
// The dumped node with `path` among `nodes` and their children, or nullptr.
const nlohmann::json* findNode(const nlohmann::json& nodes, const std::string& path);

}  // namespace e2e
