// Prints, per level, the blocks that must go before the core can be dug from the miner's start spot and
// from the best spot of the surface, and how many pentagons lie stacked under the start spot:
//   level_work
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/platform/Log.h"
#include "tools/LevelWork.h"

int main() {
    std::string dir = (std::filesystem::temp_directory_path() / "corebreaker-level-work").string();
    std::filesystem::create_directories(dir);
    eng::Log::setKeepLimit(64);
    {
        game::LevelWorkSurvey survey(dir);
        std::printf(
            "| level | planet | shells | blocks | from the start spot | from the best spot | pentagons under "
            "the start |\n");
        std::printf("|---|---|---|---|---|---|---|\n");
        for (size_t level = 0; level < survey.levelCount(); ++level) {
            game::LevelWork work = survey.survey(level);
            std::printf("| %zu | %s | %d | %d | %d | %d | %d |\n", level + 1, work.planet.c_str(),
                        work.shells, work.blocks, work.fromStart, work.fromBest, work.pentagonsUnderStart);
        }
    }
    std::filesystem::remove_all(dir);
    return 0;
}
