/*
 * Turns the command line into one of four outcomes, tested in this order: a parse error with exit
 * code 2, the usage text with 0, the layout command, or the game; the last two supply their own
 * exit code.
 */
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/GameRunner.h"
#include "planet/LayoutCommand.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    game::ParseResult parsed = game::parseCommandLine(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "corebreaker: %s\n", parsed.error.c_str());
        return 2;
    }
    const game::Options& options = parsed.options;
    if (options.help) {
        std::cout << game::usageText();
        return 0;
    }
    if (options.layoutCommand)
        return game::printLayoutCommand(options.layoutName, std::cout, std::cerr);
    return game::runGame(options);
}
