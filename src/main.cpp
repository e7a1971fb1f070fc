/*
 * Parses the command line, then either reports an error, prints the usage text, runs a layout
 * command or starts the game, returning the matching exit code.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/GameRunner.h"
#include "planet/LayoutCommand.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    game::ParseResult parsed = game::parseCommandLine(args);
    // Tested before the options are used, so a parse error exits with 2 even if help was set.
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "corebreaker: %s\n", parsed.error.c_str());
        return 2;
    }
    const game::Options& options = parsed.options;
    if (options.help) {
        std::fputs(game::usageText().c_str(), stdout);
        return 0;
    }
    if (options.layoutCommand) {
        game::LayoutCommandOutput layout = game::runLayoutCommand(options.layoutName);
        std::fputs(layout.out.c_str(), stdout);
        std::fputs(layout.err.c_str(), stderr);
        return layout.exitCode;
    }
    return game::runGame(options);
}
