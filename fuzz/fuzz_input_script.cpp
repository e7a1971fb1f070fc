// Input scripts. A script either fails with an InputScriptError naming a line of the text, or gives
// commands in line order whose times never go back and whose numbers are all finite.

#include <algorithm>
#include <cmath>

#include "FuzzSupport.h"
#include "engine/platform/InputScript.h"

namespace {

using eng::InputCommand;

bool finite(const InputCommand& c) {
    return std::isfinite(c.time) && std::isfinite(c.duration) && std::isfinite(c.position.x) &&
           std::isfinite(c.position.y) && std::isfinite(c.end.x) && std::isfinite(c.end.y) &&
           std::isfinite(c.world.x) && std::isfinite(c.world.y) && std::isfinite(c.world.z);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text = fuzz::textOf(data, size);
    const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    try {
        eng::InputScript script = eng::InputScript::parse(text);
        int previousLine = 0;
        double previousTime = 0.0;
        for (const InputCommand& c : script.commands()) {
            if (c.line <= previousLine || c.line > lines)
                fuzz::broken("a command carries a line number out of order or past the text");
            if (c.time < previousTime)
                fuzz::broken("a command's time goes back");
            if (!finite(c))
                fuzz::broken("a command holds a number that is not finite");
            if (c.kind == InputCommand::Kind::Drag && !(c.duration > 0.0))
                fuzz::broken("a drag lasts no time");
            previousLine = c.line;
            previousTime = c.time;
        }
    } catch (const eng::InputScriptError& error) {
        if (error.line() < 1 || error.line() > lines)
            fuzz::broken(std::string("an error names a line outside the text: ") + error.what());
    }
    return 0;
}
