#pragma once
// Decimal numbers to and from text, the same with every standard library. Where the library has
// floating-point std::from_chars / std::to_chars these are thin wrappers; where it lacks them (the
// browser build's libc++) the portable versions below stand in, and they give the same text and the same
// values: every number written reads back to the very same float or double.

#include <optional>
#include <string>
#include <string_view>

namespace eng {

// Why a text is not a number.
enum class NumberError { None, NotANumber, OutOfRange };

struct ParsedNumber {
    double value = 0.0;
    NumberError error = NumberError::None;
    explicit operator bool() const { return error == NumberError::None; }
};

// The whole of `text` as a decimal number in the syntax of std::from_chars (general format): an optional
// minus, digits with an optional point, an optional exponent; also "inf", "infinity" and "nan". No
// leading spaces, no plus sign, nothing after the number. Values that overflow (or underflow to zero from
// a non-zero text) are OutOfRange.
ParsedNumber readDouble(std::string_view text);
// The same, rounded once, directly from the decimal text to a float.
struct ParsedFloat {
    float value = 0.0f;
    NumberError error = NumberError::None;
    explicit operator bool() const { return error == NumberError::None; }
};
ParsedFloat readFloat(std::string_view text);

// The shortest text that reads back as exactly `value`, as std::to_chars(value) writes it.
std::string shortestText(double value);
std::string shortestText(float value);
// The same digits in plain (not exponent) notation, as std::to_chars(value, chars_format::fixed).
std::string fixedText(float value);

// The portable versions, always built so that tests can hold them against the library's.
namespace portable {
ParsedNumber readDouble(std::string_view text);
ParsedFloat readFloat(std::string_view text);
std::string shortestText(double value);
std::string shortestText(float value);
std::string fixedText(float value);
}  // namespace portable

}  // namespace eng
