/*
 * Tests the name before asking for the table, so an unknown one gives a message and exit code, not
 * an exception.
 */
#include "planet/LayoutCommand.h"

#include "planet/CellLayouts.h"

namespace game {

int printLayoutCommand(std::string_view name, std::ostream& out, std::ostream& err) {
    if (!CellLayouts::isKnown(name)) {
        err << "corebreaker: unknown layout \"" << name << "\"; valid names: " << CellLayouts::namesList()
            << "\n";
        return 2;
    }
    out << layoutTable(name);
    return 0;
}

}  // namespace game
