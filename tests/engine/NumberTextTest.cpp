/*
 * Holds the portable number conversions against the default ones, so that both read the same
 * values, report the same errors and write the same text. Fixed tables cover syntax, range limits
 * and the choice of notation, and random bit patterns then check round trips over the whole range
 * of exponents.
 */
#include "engine/platform/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

namespace eng {
namespace {

struct ReadCase {
    const char* text;
    NumberError error;
    double value;  // when error is None
};

// The syntax std::from_chars reads in general format, and its verdict on values out of range.
const ReadCase kReadCases[] = {
    {"0", NumberError::None, 0.0},
    {"-0", NumberError::None, -0.0},
    {"1.5", NumberError::None, 1.5},
    {"1.", NumberError::None, 1.0},
    {".5", NumberError::None, 0.5},
    {"-2.5e3", NumberError::None, -2500.0},
    {"2E-2", NumberError::None, 0.02},
    {"1e+2", NumberError::None, 100.0},
    {"0e999", NumberError::None, 0.0},
    {"1e-310", NumberError::None, 1e-310},
    {"inf", NumberError::None, std::numeric_limits<double>::infinity()},
    {"-Infinity", NumberError::None, -std::numeric_limits<double>::infinity()},
    {"1e400", NumberError::OutOfRange, 0.0},
    {"1e-400", NumberError::OutOfRange, 0.0},
    {"", NumberError::NotANumber, 0.0},
    {".", NumberError::NotANumber, 0.0},
    {"+1", NumberError::NotANumber, 0.0},
    {" 1", NumberError::NotANumber, 0.0},
    {"1 ", NumberError::NotANumber, 0.0},
    {"1e", NumberError::NotANumber, 0.0},
    {"1e+", NumberError::NotANumber, 0.0},
    {"0x10", NumberError::NotANumber, 0.0},
    {"1.2.3", NumberError::NotANumber, 0.0},
    {"--1", NumberError::NotANumber, 0.0},
    {"nan(", NumberError::NotANumber, 0.0},
};

// The whole text has to be a number, so a space on either side or a second point is refused, and
// so is a leading plus. Range is judged on the value, not the exponent: 0e999 is plain zero and
// 1e-310 is still a subnormal double, but 1e-400 would vanish to zero and is out of range.
TEST(NumberText, ReadsTheLibrarysSyntaxWithEitherImplementation) {
    for (const ReadCase& c : kReadCases) {
        for (bool portableVersion : {false, true}) {
            SCOPED_TRACE(std::string("\"") + c.text + "\"" + (portableVersion ? " portable" : " library"));
            ParsedNumber parsed = portableVersion ? portable::readDouble(c.text) : readDouble(c.text);
            EXPECT_EQ(parsed.error, c.error);
            if (c.error == NumberError::None) {
                EXPECT_EQ(parsed.value, c.value);
                // -0.0 and 0.0 compare equal, so the sign needs a check of its own.
                EXPECT_EQ(std::signbit(parsed.value), std::signbit(c.value));
            }
        }
    }
    for (bool portableVersion : {false, true}) {
        auto read = [&](const char* text) {
            return portableVersion ? portable::readDouble(text) : readDouble(text);
        };
        // NaN is unequal even to itself and would fail the table's comparison, so it is tested
        // apart.
        EXPECT_TRUE(std::isnan(read("nan").value));
        EXPECT_TRUE(std::isnan(read("-nan(ind_1)").value));
    }
}

TEST(NumberText, FloatsRoundOnceFromTheDecimalText) {
    // 1.00000005960464477539... lies just above the midpoint of 1 and the next float: rounding through a
    // double would land on the midpoint and round to even (1.0); one rounding gives the float above.
    const char* justAboveHalfway = "1.000000059604644775390625000000001";
    for (bool portableVersion : {false, true}) {
        SCOPED_TRACE(portableVersion ? "portable" : "library");
        auto read = [&](const char* text) {
            return portableVersion ? portable::readFloat(text) : readFloat(text);
        };
        EXPECT_EQ(read(justAboveHalfway).value, std::nextafter(1.0f, 2.0f));
        // The largest float is about 3.40282347e38 and values round to it up to about
        // 3.40282357e38; this text lies just past that point.
        EXPECT_EQ(read("3.4028236e38").error, NumberError::OutOfRange);
        // The smallest float is about 1.4e-45. 1e-46 is under half of it and would round to zero,
        // an error, while 1e-45 is over half and rounds up to it.
        EXPECT_EQ(read("1e-46").error, NumberError::OutOfRange);
        EXPECT_EQ(read("1e-45").value, std::numeric_limits<float>::denorm_min());
        EXPECT_EQ(read("0.1").value, 0.1f);
    }
}

TEST(NumberText, WritesTheShortestTextAsTheLibraryDoes) {
    struct WriteCase {
        double value;
        const char* text;
    };
    // The shorter of fixed and scientific notation wins, and fixed wins a tie: 0.001 and 1e-03
    // both take five characters, but 0.0001 takes six against five for 1e-04. The last row stays
    // fixed with 20 characters against 22, and shows the double's exact integer value instead of
    // the digits typed in the source.
    const WriteCase cases[] = {
        {0.1, "0.1"},
        {100.0, "100"},
        {1e14, "1e+14"},
        {123456.0, "123456"},
        {0.001, "0.001"},
        {0.0001, "1e-04"},
        {-0.0, "-0"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {12345678901234567890.0, "12345678901234567168"},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(portable::shortestText(c.value), c.text);
        EXPECT_EQ(shortestText(c.value), c.text);
    }
    EXPECT_EQ(portable::shortestText(1e10f), "1e+10");
    // The fixed form keeps clear of an exponent even where the shortest text for the same value
    // uses one.
    EXPECT_EQ(portable::fixedText(1e10f), "10000000000");
    EXPECT_EQ(portable::fixedText(2.5f), "2.5");
    EXPECT_EQ(portable::fixedText(0.0001f), "0.0001");
    EXPECT_EQ(portable::shortestText(std::numeric_limits<float>::infinity()), "inf");
}

// Random bit patterns cover every exponent; each value's text must read back to the same value and, where
// the library has its own conversions, be the library's very text.
TEST(NumberText, EveryValueRoundTripsAndMatchesTheLibrary) {
    // The seed is fixed, so a failure comes back on the next run.
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        uint64_t bits = random();
        double d = 0.0;
        // Copying the bytes reinterprets the bits without breaking the aliasing rules.
        std::memcpy(&d, &bits, sizeof d);
        // The float takes bits 11 to 42 of the same draw, so one random number serves both types.
        uint32_t bits32 = static_cast<uint32_t>(bits >> 11);
        float f = 0.0f;
        std::memcpy(&f, &bits32, sizeof f);
        // Infinities and NaNs have all exponent bits set. NaN could not pass the equality checks,
        // so the draw is dropped when either value is not finite.
        if (!std::isfinite(d) || !std::isfinite(f))
            continue;
        std::string dText = portable::shortestText(d);
        ASSERT_EQ(portable::readDouble(dText).value, d) << dText;
        ASSERT_EQ(dText, shortestText(d));
        std::string fText = portable::shortestText(f);
        ASSERT_EQ(portable::readFloat(fText).value, f) << fText;
        ASSERT_EQ(fText, shortestText(f));
        std::string fixed = portable::fixedText(f);
        ASSERT_EQ(portable::readFloat(fixed).value, f) << fixed;
        ASSERT_EQ(fixed, fixedText(f));
    }
}

}  // namespace
}  // namespace eng
