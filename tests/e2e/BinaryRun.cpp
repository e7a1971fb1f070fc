/*
 * Starts the binary as a child process, collects its stderr through a pipe and turns its wait
 * status into an exit code. The helpers then read what the run left on disk. A file that cannot be
 * opened reads as empty text, which the JSON parser rejects by throwing.
 */
#include "e2e/BinaryRun.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>

namespace e2e {

RunResult runBinary(const std::vector<std::string>& args, long fileSizeLimit) {
    RunResult result;
    int errPipe[2];
    if (pipe(errPipe) != 0)
        return result;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(errPipe[1], STDERR_FILENO);
        int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        close(errPipe[0]);
        // The ignored signal and the limit both survive execv; set after the fork, they leave the
        // test process alone.
        if (fileSizeLimit >= 0) {
            signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
            rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        std::vector<char*> argv;
        std::string binary = COREBREAKER_BINARY;
        argv.push_back(binary.data());
        std::vector<std::string> copy = args;
        for (auto& a : copy)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    // The loop below sees the end only once every write end is closed, the parent's included.
    close(errPipe[1]);
    char buffer[4096];
    ssize_t n;
    // Drained before the wait: a child blocked on a full pipe would never exit.
    while ((n = read(errPipe[0], buffer, sizeof buffer)) > 0)
        result.errors.append(buffer, static_cast<size_t>(n));
    close(errPipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // Death by signal maps above 128: SIGKILL, 9, gives 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

nlohmann::json readJsonFile(const std::string& path) {
    return nlohmann::json::parse(readFile(path));
}

std::vector<std::string> logTexts(const nlohmann::json& dump) {
    std::vector<std::string> texts;
    for (const auto& line : dump.at("log"))
        texts.push_back(line.at("text").get<std::string>());
    return texts;
}

// Searches depth first; the result points into `nodes`, which must outlive it.
const nlohmann::json* findNode(const nlohmann::json& nodes, const std::string& path) {
    for (const auto& node : nodes) {
        if (node["path"] == path)
            return &node;
        if (const nlohmann::json* found = findNode(node["children"], path))
            return found;
    }
    return nullptr;
}

}  // namespace e2e
