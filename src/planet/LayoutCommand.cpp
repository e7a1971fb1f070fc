/*
 * Turns a layout name into text and an exit code, testing the name first so that the throwing
 * lookup meets only known ones.
 */
#include "planet/LayoutCommand.h"

#include "planet/CellLayouts.h"

namespace game {

LayoutCommandOutput runLayoutCommand(std::string_view name) {
    if (!CellLayouts::isKnown(name))
        return {2, "",
                "corebreaker: unknown layout \"" + std::string(name) +
                    "\"; valid names: " + CellLayouts::namesList() + "\n"};
    return {0, layoutTable(name), ""};
}

}  // namespace game
