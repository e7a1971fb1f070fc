/*
 * Turns the program's arguments into an options record, or into one message about the first
 * argument that is wrong. Two tables drive the work: one maps a bare switch to a function that
 * sets its field, the other maps an option with a value to a function that checks the value and
 * stores it. The parser walks the arguments left to right, looks each one up in the switches and
 * then in the valued options, and stops at the first error. Small helpers do the strict number
 * reading and the quoting that the value functions share. Nothing is printed here: usage text and
 * errors go back to the caller as strings.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

#include "engine/platform/NumberText.h"

namespace game {

namespace {

// The whole text must be the number: ptr has to reach the end, so "12x", "" and " 12" all fail,
// and so does "+5", since from_chars takes no plus sign. Digits too large for long long come back
// as an error in ec. A number outside min to max is still written to out, so read out only after a
// true result.
bool parseInt(const std::string& text, long long min, long long max, long long& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && out >= min && out <= max;
}

// Frames shorter than a millisecond would leave a run crawling through game time for hours.
constexpr double kShortestFrame = 0.001;

// Both ends of the range are allowed, so 0.001 and 1 pass while 0.0005 and 1.5 do not. As out is
// set before the checks, it holds the refused number after a false result. The lower limit also
// stands as text in the usage and in the --dt message, so change all three together.
bool parseSeconds(const std::string& text, double& out) {
    eng::ParsedNumber parsed = eng::readDouble(text);
    out = parsed.value;
    return parsed && std::isfinite(out) && out >= kShortestFrame && out <= 1.0;
}

// The value as a message shows it: quoted, with control characters escaped so the message stays one line.
std::string quoted(const std::string& value) {
    std::string text = "\"";
    // The unsigned type matters: with a signed char, the bytes of UTF-8 letters would be negative,
    // count as below 0x20 and be escaped. As it is they pass through unchanged.
    for (unsigned char c : value) {
        if (c < 0x20 || c == 0x7f) {
            // Room for a backslash, an x, two hex digits and the closing zero; a newline becomes
            // \x0a.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            text += escaped;
        } else {
            text += static_cast<char>(c);
        }
    }
    return text + "\"";
}

bool parseSize(const std::string& text, eng::Vec2& out) {
    size_t x = text.find('x');
    if (x == std::string::npos)
        return false;
    long long w = 0, h = 0;
    // "1280x720" splits at index 4 into 1280 and 720. With a second x, as in "640x480x2", the rest
    // "480x2" is not a whole number and the size is refused. Only when both sides pass is out
    // written.
    if (!parseInt(text.substr(0, x), 16, 16384, w) || !parseInt(text.substr(x + 1), 16, 16384, h))
        return false;
    out = {static_cast<float>(w), static_cast<float>(h)};
    return true;
}

}  // namespace

std::string usageText() {
    return "usage: corebreaker [options]            play the game\n"
           "       corebreaker layout NAME          print a built-in cell layout\n"
           "options:\n"
           "  --data-dir DIR      persistent data directory\n"
           "  --headless          no window, no GL, no audio device\n"
           "  --frames N          quit after N frames\n"
           "  --dt SECONDS        fixed frame duration, 0.001 to 1 (virtual clock)\n"
           "  --size WxH          screen size in pixels\n"
           "  --input FILE        scripted touches and clicks\n"
           "  --screenshot FILE   write a PNG of the last frame\n"
           "  --dump FILE         write the scene state as JSON when the run ends\n"
           "  --scene NAME        load another scene than the main one\n"
           "  --autoplay          a bot plays; --levels N ends after N levels\n"
           "  --msaa N            samples per pixel (default: 0 on a software renderer, else 4)\n"
           "  --pace HZ           wait out each frame to HZ frames a second, as a display does\n"
           "  --draw-all          draw every block, also those nothing can see\n"
           "  --seed N, --reset-data, --no-player, --drill-mode, --log FILE\n"
           "  --content-dir DIR   where the scenes, pictures, sounds and fonts are (default: beside the "
           "program)\n";
}

ParseResult parseCommandLine(const std::vector<std::string>& args) {
    ParseResult result;
    Options& o = result.options;
    // Gives back a copy of the result, so the options read before the error come along with the
    // message; the caller has to look at the error before using them.
    auto fail = [&](std::string message) {
        result.error = std::move(message);
        return result;
    };

    // Plain functions of the options rather than std::function closures: each closure would be a class
    // of its own with a table of functions and a type name in the browser's download.
    using Flag = void (*)(Options&);
    const std::map<std::string, Flag> flags = {
        {"--headless", [](Options& o) { o.headless = true; }},
        {"--autoplay", [](Options& o) { o.autoplay = true; }},
        {"--reset-data", [](Options& o) { o.resetData = true; }},
        {"--no-player", [](Options& o) { o.noPlayer = true; }},
        {"--drill-mode", [](Options& o) { o.drillMode = true; }},
        {"--draw-all", [](Options& o) { o.drawAll = true; }},
        {"--help", [](Options& o) { o.help = true; }},
        {"-h", [](Options& o) { o.help = true; }},
    };
    // Each returns an error message for a bad value, or "" when it took the value.
    using Valued = std::string (*)(Options&, const std::string&);
    const std::map<std::string, Valued> valued = {
        {"--data-dir",
         [](Options& o, const std::string& v) -> std::string {
             // The comma expression stores the value first and then yields "", the sign of
             // success.
             return v.empty() ? "--data-dir needs a directory" : (o.dataDir = v, "");
         }},
        {"--content-dir",
         [](Options& o, const std::string& v) -> std::string {
             return v.empty() ? "--content-dir needs a directory" : (o.contentDir = v, "");
         }},
        {"--frames",
         [](Options& o, const std::string& v) -> std::string {
             long long n = 0;
             // The upper limit keeps the number within an int, so the cast below loses nothing.
             if (!parseInt(v, 1, 100000000, n))
                 return "--frames takes a whole number from 1, not " + quoted(v);
             o.frames = static_cast<int>(n);
             return std::string();
         }},
        {"--dt",
         [](Options& o, const std::string& v) -> std::string {
             if (!parseSeconds(v, o.dt))
                 return "--dt takes seconds from 0.001 to 1, not " + quoted(v);
             return std::string();
         }},
        {"--size",
         [](Options& o, const std::string& v) -> std::string {
             eng::Vec2 size;
             if (!parseSize(v, size))
                 return "--size takes WxH in pixels (16 to 16384), not " + quoted(v);
             o.size = size;
             return std::string();
         }},
        {"--input",
         [](Options& o, const std::string& v) -> std::string {
             return v.empty() ? "--input needs a file" : (o.inputScript = v, "");
         }},
        {"--screenshot",
         [](Options& o, const std::string& v) -> std::string {
             return v.empty() ? "--screenshot needs a file" : (o.screenshot = v, "");
         }},
        {"--dump",
         [](Options& o, const std::string& v) -> std::string {
             return v.empty() ? "--dump needs a file" : (o.dump = v, "");
         }},
        {"--scene",
         [](Options& o, const std::string& v) -> std::string {
             return v.empty() ? "--scene needs a scene name" : (o.scene = v, "");
         }},
        {"--log",
         [](Options& o, const std::string& v) -> std::string {
             return v.empty() ? "--log needs a file" : (o.logFile = v, "");
         }},
        {"--levels",
         [](Options& o, const std::string& v) -> std::string {
             long long n = 0;
             if (!parseInt(v, 1, 1000000, n))
                 return "--levels takes a whole number from 1, not " + quoted(v);
             o.levels = static_cast<int>(n);
             return std::string();
         }},
        {"--msaa",
         [](Options& o, const std::string& v) -> std::string {
             long long n = 0;
             if (!parseInt(v, 0, 16, n))
                 return "--msaa takes samples per pixel from 0 to 16, not " + quoted(v);
             o.msaa = static_cast<int>(n);
             return std::string();
         }},
        {"--pace",
         [](Options& o, const std::string& v) -> std::string {
             long long n = 0;
             if (!parseInt(v, 1, 1000, n))
                 return "--pace takes frames per second from 1 to 1000, not " + quoted(v);
             o.pace = static_cast<int>(n);
             return std::string();
         }},
        {"--seed",
         [](Options& o, const std::string& v) -> std::string {
             // Read as long long because the largest seed, 4294967295, does not fit a 32-bit
             // signed int.
             long long n = 0;
             if (!parseInt(v, 0, 4294967295LL, n))
                 return "--seed takes a whole number from 0 to 4294967295, not " + quoted(v);
             o.seed = static_cast<unsigned>(n);
             return std::string();
         }},
    };

    size_t i = 0;
    // The word counts as a command only in first place; anywhere else it is refused as an
    // unexpected argument. It takes exactly one name and no options, and returns before the option
    // loop.
    if (!args.empty() && args[0] == "layout") {
        if (args.size() != 2)
            return fail("usage: corebreaker layout NAME");
        o.layoutCommand = true;
        o.layoutName = args[1];
        return result;
    }
    for (; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (auto f = flags.find(arg); f != flags.end()) {
            f->second(o);
            continue;
        }
        auto v = valued.find(arg);
        // An argument without a leading dash, the empty one included, is reported as a stray word
        // rather than as an unknown option.
        if (v == valued.end() && !arg.starts_with("-"))
            return fail("unexpected argument " + quoted(arg) + " (options start with --; see --help)");
        if (v == valued.end())
            return fail("unknown option " + quoted(arg) + " (see --help)");
        // An option name where the value should be is a forgotten value, not a file called "--headless".
        bool valueMissing = i + 1 >= args.size() || flags.count(args[i + 1]) || valued.count(args[i + 1]);
        if (valueMissing)
            return fail(arg + " needs a value");
        // Stepping i here consumes the value, and the loop's own step then moves on to the next
        // option. An option given twice keeps the later value.
        std::string error = v->second(o, args[++i]);
        if (!error.empty())
            return fail(error);
    }
    // Checked after the loop so that the two options may come in either order. Any accepted
    // --levels is at least 1, so a number above 0 shows that it was given.
    if (o.levels > 0 && !o.autoplay)
        return fail("--levels goes with --autoplay");
    return result;
}

}  // namespace game
