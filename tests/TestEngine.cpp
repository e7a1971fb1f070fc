/*
 * Makes a uniquely named directory under the system's temporary path, or returns a fixed relative
 * name on failure.
 */
#include "TestEngine.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace eng {

std::string TestEngine::makeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "corebreaker-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return "corebreaker-test";
    return pattern;
}

}  // namespace eng
