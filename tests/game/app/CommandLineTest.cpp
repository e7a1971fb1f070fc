/*
 * Feeds argument lists to parseCommandLine and checks its result without starting the game. A
 * refused line must give an error that is a single line and names the culprit, while an accepted
 * one leaves the error empty and its values in the options. The lists for refusal and acceptance
 * meet at the limits, so a shifted bound fails on one side or the other.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace game {
namespace {

struct Refused {
    std::vector<std::string> args;
    std::string named;  // what the message must name, so the player knows what to fix
};

TEST(CommandLineParse, RefusesEveryBadOptionWithOneLineNamingIt) {
    // The expected name is usually the bad option itself, but not always. A lone --levels must
    // lead to --autoplay, which it depends on, and --frames=3 is named whole because a value has
    // to be an argument of its own.
    const std::vector<Refused> cases = {
        // A value missing at the end, or an option name where the value belongs.
        {{"--data-dir"}, "--data-dir"},
        {{"--frames"}, "--frames"},
        {{"--dt"}, "--dt"},
        {{"--size"}, "--size"},
        {{"--input"}, "--input"},
        {{"--screenshot"}, "--screenshot"},
        {{"--dump"}, "--dump"},
        {{"--scene"}, "--scene"},
        {{"--log"}, "--log"},
        {{"--autoplay", "--levels"}, "--levels"},
        {{"--seed"}, "--seed"},
        {{"--data-dir", "--headless"}, "--data-dir"},
        {{"--dump", "--frames", "3"}, "--dump"},
        {{"--log", "--reset-data"}, "--log"},
        {{"--data-dir", ""}, "--data-dir"},
        {{"--input", ""}, "--input"},
        // Malformed values.
        {{"--frames", "x"}, "--frames"},
        {{"--frames", "3.5"}, "--frames"},
        {{"--frames", "3 "}, "--frames"},
        {{"--dt", "fast"}, "--dt"},
        {{"--dt", "nan"}, "--dt"},
        {{"--dt", "inf"}, "--dt"},
        {{"--size", "10"}, "--size"},
        {{"--size", "axb"}, "--size"},
        {{"--size", "100x"}, "--size"},
        {{"--size", "100x100x100"}, "--size"},
        {{"--levels", "x", "--autoplay"}, "--levels"},
        {{"--seed", "abc"}, "--seed"},
        {{"--seed", "0x10"}, "--seed"},
        // Out of range.
        {{"--frames", "0"}, "--frames"},
        {{"--frames", "-3"}, "--frames"},
        {{"--frames", "99999999999999999999"}, "--frames"},
        {{"--dt", "0"}, "--dt"},
        {{"--dt", "1e-300"}, "--dt"},
        {{"--dt", "0.0009"}, "--dt"},
        {{"--dt", "-0.1"}, "--dt"},
        {{"--dt", "1.5"}, "--dt"},
        {{"--size", "0x10"}, "--size"},
        {{"--size", "15x100"}, "--size"},
        {{"--size", "100x16385"}, "--size"},
        {{"--autoplay", "--levels", "0"}, "--levels"},
        {{"--seed", "-1"}, "--seed"},
        {{"--msaa"}, "--msaa"},
        {{"--msaa", "-1"}, "--msaa"},
        {{"--msaa", "17"}, "--msaa"},
        {{"--pace", "0"}, "--pace"},
        {{"--pace", "1001"}, "--pace"},
        {{"--seed", "4294967296"}, "--seed"},
        // Nothing the game knows.
        {{"--bogus"}, "--bogus"},
        {{"--frames=3"}, "--frames=3"},
        {{"-x"}, "-x"},
        {{"--headless", "stray"}, "stray"},
        {{"--frames", "3", "4"}, "4"},
        {{"--levels", "2"}, "--autoplay"},
        {{"layout"}, "layout"},
        {{"layout", "A", "B"}, "layout"},
        // A value that would break the message over two lines is shown escaped.
        {{"--frames", "1\n2"}, "--frames"},
        {{"--bogus\nline"}, "--bogus"},
    };
    for (const Refused& c : cases) {
        std::string shown;
        // Brackets keep empty arguments and stray spaces visible in a failure text: --data-dir
        // with an empty value shows as [--data-dir][].
        for (const std::string& arg : c.args)
            shown += "[" + arg + "]";
        ParseResult parsed = parseCommandLine(c.args);
        EXPECT_NE(parsed.error, "") << shown << " was accepted";
        EXPECT_NE(parsed.error.find(c.named), std::string::npos) << shown << ": " << parsed.error;
        // A line break inside an argument must not reach the message raw, which the last two cases
        // put to the test.
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << shown << ": " << parsed.error;
    }
}

TEST(CommandLineParse, AcceptsTheEdgesOfEveryRange) {
    // The order of options is free, as --levels comes before the --autoplay it needs. The folder
    // -odd shows that a value may begin with a single dash, whereas a known option name in that
    // place is refused above.
    ParseResult low =
        parseCommandLine({"--frames", "1", "--dt", "0.001", "--size", "16x16", "--seed", "0", "--levels", "1",
                          "--autoplay", "--data-dir", "-odd", "--msaa", "0", "--pace", "1"});
    ASSERT_EQ(low.error, "");
    EXPECT_EQ(low.options.frames, 1);
    // Exact comparison holds because the text 0.001 and the literal 0.001 both become the same
    // nearest double.
    EXPECT_EQ(low.options.dt, 0.001);
    EXPECT_EQ(low.options.size, eng::Vec2(16.0f, 16.0f));
    EXPECT_EQ(low.options.seed, 0u);
    EXPECT_EQ(low.options.levels, 1);
    EXPECT_TRUE(low.options.autoplay);
    EXPECT_EQ(low.options.dataDir, "-odd");
    EXPECT_EQ(low.options.msaa, 0);
    EXPECT_EQ(low.options.pace, 1);

    // Each value is the last one allowed: the seed is the largest 32-bit unsigned number, and
    // 4294967296, one more, is among the refusals, as are a side of 16385, 17 samples and a pace
    // of 1001.
    ParseResult high = parseCommandLine({"--frames", "100000000", "--dt", "1", "--size", "16384x16384",
                                         "--seed", "4294967295", "--msaa", "16", "--pace", "1000"});
    ASSERT_EQ(high.error, "");
    EXPECT_EQ(high.options.frames, 100000000);
    EXPECT_EQ(high.options.dt, 1.0);
    EXPECT_EQ(high.options.size, eng::Vec2(16384.0f, 16384.0f));
    EXPECT_EQ(high.options.seed, 4294967295u);
    // Neither --levels nor --autoplay was given, and -1 marks that; it cannot be confused with a
    // real count, which starts at 1.
    EXPECT_EQ(high.options.levels, -1);
    EXPECT_EQ(high.options.msaa, 16);
    EXPECT_EQ(high.options.pace, 1000);
    // A negative default stays distinct from an explicit 0, the lowest value the option accepts.
    EXPECT_LT(parseCommandLine({}).options.msaa, 0);  // chosen for the device
}

}  // namespace
}  // namespace game
