/*
 * Turns the text of an input script into commands in time order, or throws InputScriptError at the
 * first line that breaks a rule. For each line parse splits the words, finds the command in
 * kShapes, checks how many values it has, builds the command and passes it to a PointerTracker
 * that remembers what earlier lines left pressed. load reads a file with a size limit and hands
 * its text to parse. appendGesture adds taps and drags afterwards, without the tracker, and keeps
 * the time order itself.
 */
#include "engine/platform/InputScript.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>

#include "engine/platform/DataDirectory.h"
#include "engine/platform/NumberText.h"

namespace eng {

namespace {

using Kind = InputCommand::Kind;

// One row of the script's grammar. parse holds the value count to minValues and maxValues before
// buildCommand reads values by index, so a minimum set too low would let it read past the end.
struct CommandShape {
    std::string_view word;
    Kind kind;
    std::string_view usage;  // the values after the command word
    size_t minValues;
    size_t maxValues;
};

// A new command needs a row here and a case in both buildCommand and PointerTracker::check; the
// list of words in parse's "unknown command" message is written by hand.
constexpr CommandShape kShapes[] = {
    {"down", Kind::Down, "X Y [FINGER]", 2, 3},
    {"move", Kind::Move, "X Y [FINGER]", 2, 3},
    {"up", Kind::Up, "X Y [FINGER]", 2, 3},
    {"tap", Kind::Tap, "X Y", 2, 2},
    {"drag", Kind::Drag, "X0 Y0 X1 Y1 SECONDS", 5, 5},
    {"click", Kind::Click, "NAME", 1, 1},
    {"tap-world", Kind::TapWorld, "X Y Z", 3, 3},
    {"quit", Kind::Quit, "nothing", 0, 0},
};

// The match is exact and case-sensitive. The pointer stays valid because the table is static.
const CommandShape* shapeOf(std::string_view word) {
    for (const CommandShape& shape : kShapes)
        if (shape.word == word)
            return &shape;
    return nullptr;
}

std::string quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// The words are views into the line, so the script's text must outlive them. A carriage return
// counts as white space, so files with Windows line ends read the same.
std::vector<std::string_view> splitWords(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        // The cast matters: isspace is undefined for a negative char, which a byte above 127 can
        // be.
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        // After trailing blanks nothing is left between start and i, and no empty word is added.
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
    return words;
}

// Infinity and NaN are refused here because later checks rely on it: a NaN time would pass both
// the "negative" and the "earlier" comparison in parse.
std::optional<double> parseNumber(std::string_view text) {
    ParsedNumber parsed = readDouble(text);
    if (!parsed || !std::isfinite(parsed.value))
        return std::nullopt;
    return parsed.value;
}

// One line's words after the time and the command.
class LineValues {
  public:
    // Indexes count from the first value after the command and are not checked here; parse has
    // already checked the count.
    LineValues(int line, std::vector<std::string_view> values) : line_(line), values_(std::move(values)) {}

    size_t size() const { return values_.size(); }
    std::string_view word(size_t i) const { return values_[i]; }

    double number(size_t i, std::string_view what) const {
        auto value = parseNumber(values_[i]);
        if (!value)
            throw InputScriptError(line_,
                                   quoted(values_[i]) + " is not a number (" + std::string(what) + ")");
        return *value;
    }
    // Positions are floats: a number past their range would become an infinite pointer position.
    float coordinate(size_t i, std::string_view what) const {
        // For example, 1e39 is a fine double but lies beyond the largest float, about 3.4e38.
        auto value = static_cast<float>(number(i, what));
        if (!std::isfinite(value))
            throw InputScriptError(line_,
                                   quoted(values_[i]) + " is out of range (" + std::string(what) + ")");
        return value;
    }
    Vec2 point(size_t i, std::string_view xName, std::string_view yName) const {
        return Vec2(coordinate(i, xName), coordinate(i + 1, yName));
    }
    int finger(size_t i) const {
        std::string_view text = values_[i];
        int value = -1;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The end check refuses text that only starts with a number: "1.5" stops at the dot.
        // Overflow arrives through the error code, and a negative number is refused by its value.
        if (error != std::errc() || end != text.data() + text.size() || value < 0)
            throw InputScriptError(line_, "finger " + quoted(text) + " is not a whole number of 0 or more");
        return value;
    }

  private:
    int line_;
    std::vector<std::string_view> values_;
};

InputCommand buildCommand(int line, double time, const CommandShape& shape, const LineValues& values) {
    InputCommand c;
    c.line = line;
    c.time = time;
    c.kind = shape.kind;
    switch (shape.kind) {
        case Kind::Down:
        case Kind::Move:
        case Kind::Up:
            c.position = values.point(0, "X", "Y");
            // Without a third value the command keeps InputCommand's default finger.
            if (values.size() == 3)
                c.finger = values.finger(2);
            break;
        case Kind::Tap:
            c.position = values.point(0, "X", "Y");
            break;
        case Kind::Drag:
            c.position = values.point(0, "X0", "Y0");
            c.end = values.point(2, "X1", "Y1");
            // Read as a double like the time, since the tracker adds the two.
            c.duration = values.number(4, "SECONDS");
            if (c.duration <= 0.0)
                throw InputScriptError(line, "a drag needs SECONDS above 0, not " + quoted(values.word(4)));
            break;
        case Kind::Click:
            c.name = std::string(values.word(0));
            break;
        case Kind::TapWorld:
            c.world = Vec3(values.point(0, "X", "Y"), values.coordinate(2, "Z"));
            break;
        case Kind::Quit:
            break;
    }
    return c;
}

// Follows which pointers are down, line by line, so that a script cannot press a pointer twice, release
// one that is up, or use the mouse while a drag still holds it: the player would feed the game input
// that no platform can produce.
class PointerTracker {
  public:
    // Commands must come in script order, since each is judged by the state the earlier ones left.
    // The checks run before any change of state.
    void check(const InputCommand& c) {
        switch (c.kind) {
            case Kind::Down:
                requireFree(c, c.finger);
                held_[c.finger] = c.line;
                break;
            case Kind::Move:
                if (c.finger != InputCommand::kMouse)  // the mouse may hover
                    requireHeld(c);
                break;
            case Kind::Up:
                requireHeld(c);
                held_.erase(c.finger);
                break;
            case Kind::Tap:
            case Kind::TapWorld:
                // A tap uses the mouse pointer, so the button must be up. Nothing is recorded as
                // held, because the tap also releases it.
                requireFree(c, InputCommand::kMouse);
                break;
            case Kind::Drag:
                requireFree(c, InputCommand::kMouse);
                // A drag at 2.0 lasting 1.5 seconds holds the mouse until 3.5: a tap at 3.0 is
                // refused, one at 3.5 is accepted.
                dragEnd_ = c.time + c.duration;
                dragLine_ = c.line;
                break;
            case Kind::Click:
            case Kind::Quit:
                break;
        }
    }

  private:
    static std::string pointerName(int finger) {
        return finger == InputCommand::kMouse ? "the mouse button" : "finger " + std::to_string(finger);
    }
    void requireFree(const InputCommand& c, int pointer) const {
        auto held = held_.find(pointer);
        if (held != held_.end())
            throw InputScriptError(c.line, pointerName(pointer) + " is already down (since line " +
                                               std::to_string(held->second) + ")");
        if (pointer == InputCommand::kMouse && c.time < dragEnd_)
            throw InputScriptError(c.line,
                                   "the mouse is still in the drag of line " + std::to_string(dragLine_));
    }
    void requireHeld(const InputCommand& c) const {
        if (!held_.count(c.finger))
            throw InputScriptError(c.line, pointerName(c.finger) + " is not down");
    }

    std::map<int, int> held_;  // pointer -> line of its down
    // Below every time that parse accepts, so before the first drag the mouse counts as free.
    double dragEnd_ = -1.0;
    int dragLine_ = 0;
};

}  // namespace

InputScriptError::InputScriptError(int line, const std::string& problem)
    : std::runtime_error(line > 0 ? "line " + std::to_string(line) + ": " + problem : problem), line_(line) {}

InputScript InputScript::parse(std::string_view text) {
    InputScript script;
    PointerTracker pointers;
    double previousTime = 0.0;
    int previousLine = 0;
    int line = 0;
    size_t at = 0;
    // The end is included so that text without a final newline still has its last line read. For
    // "a\nb" (size 3) the position goes 0, 2, 4 and the loop ends; a final newline just adds an
    // empty line, which is skipped.
    while (at <= text.size()) {
        size_t newline = text.find('\n', at);
        std::string_view content =
            text.substr(at, newline == std::string_view::npos ? text.npos : newline - at);
        at = newline == std::string_view::npos ? text.size() + 1 : newline + 1;
        // Blank and comment lines count too, so the numbers in messages match the file.
        ++line;

        // Without a '#', find gives npos and substr keeps the whole line.
        content = content.substr(0, content.find('#'));
        std::vector<std::string_view> words = splitWords(content);
        if (words.empty())
            continue;

        auto time = parseNumber(words[0]);
        if (!time)
            throw InputScriptError(line, quoted(words[0]) + " is not a time in seconds");
        if (*time < 0.0)
            throw InputScriptError(line, "time " + quoted(words[0]) + " is negative");
        // Equal times are allowed; such commands keep their order in the file.
        if (*time < previousTime)
            throw InputScriptError(line, "time " + quoted(words[0]) + " is earlier than the time on line " +
                                             std::to_string(previousLine));
        if (words.size() < 2)
            throw InputScriptError(line, "a command must follow the time");
        const CommandShape* shape = shapeOf(words[1]);
        if (!shape)
            throw InputScriptError(line, "unknown command " + quoted(words[1]) +
                                             " (down, move, up, tap, drag, click, tap-world or quit)");
        // The time and the command are not values: "3 drag 0 0 5 5 2" has seven words and five
        // values.
        size_t count = words.size() - 2;
        if (count < shape->minValues || count > shape->maxValues)
            throw InputScriptError(line, quoted(shape->word) + " takes " + std::string(shape->usage) +
                                             ", not " + std::to_string(count) + " values");

        InputCommand command =
            buildCommand(line, *time, *shape, LineValues(line, {words.begin() + 2, words.end()}));
        pointers.check(command);
        script.commands_.push_back(std::move(command));
        previousTime = *time;
        previousLine = line;
    }
    return script;
}

// A device or a pipe may never end (/dev/zero), so no more than a script could sensibly hold is read.
InputScript InputScript::load(const std::string& path) {
    std::error_code ec;
    // Checked first because a folder can be opened for reading and only the read fails, which
    // would give a vaguer message. A missing path gives false here and is reported below.
    if (std::filesystem::is_directory(path, ec))
        throw InputScriptError(0, "the input script \"" + path + "\" is a folder, not a file");
    // One byte past the limit tells a file that is too long from one of exactly kMaxBytes.
    std::optional<std::string> read = DataDirectory::readAllText(path, kMaxBytes + 1);
    if (!read)
        throw InputScriptError(0, "cannot read the input script \"" + path + "\"");
    std::string text = std::move(*read);
    if (text.size() > kMaxBytes)
        throw InputScriptError(0, "the input script \"" + path + "\" is longer than " +
                                      std::to_string(kMaxBytes / (1024 * 1024)) + " MiB");
    return parse(text);
}

void InputScript::appendGesture(InputCommand command) {
    if (command.kind != InputCommand::Kind::Tap && command.kind != InputCommand::Kind::Drag)
        throw InputScriptError(0, "only taps and drags can be added to a script as it plays");
    // Written as a negation so that a NaN duration is refused too.
    if (command.kind == InputCommand::Kind::Drag && !(command.duration > 0.0))
        throw InputScriptError(0, "a drag needs a duration above 0");
    // Keeps the times from going backwards: a tap for 4.0 added after a command at 5.0 is moved to
    // 5.0.
    if (!commands_.empty() && command.time < commands_.back().time)
        command.time = commands_.back().time;
    commands_.push_back(std::move(command));
}

}  // namespace eng
