#include "engine/platform/NumberText.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

// libstdc++ announces floating-point conversions with this macro; libc++ 13 has only the integer ones.
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
#define ENG_LIBRARY_FLOAT_CHARS 1
#else
#define ENG_LIBRARY_FLOAT_CHARS 0
#endif

namespace eng {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool equalsIgnoringCase(std::string_view text, std::string_view word) {
    if (text.size() != word.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i])
            return false;
    }
    return true;
}

// "nan" optionally followed by "(letters, digits and underscores)".
bool isNanWord(std::string_view text) {
    if (text.size() < 3 || !equalsIgnoringCase(text.substr(0, 3), "nan"))
        return false;
    std::string_view rest = text.substr(3);
    if (rest.empty())
        return true;
    if (rest.size() < 2 || rest.front() != '(' || rest.back() != ')')
        return false;
    for (char c : rest.substr(1, rest.size() - 2))
        if (!isDigit(c) && !(c >= 'a' && c <= 'z') && !(c >= 'A' && c <= 'Z') && c != '_')
            return false;
    return true;
}

struct Syntax {
    bool valid = false;
    bool special = false;       // inf or nan
    bool nonZeroDigit = false;  // a finite number whose value is not zero before rounding
};

// The general-format syntax of std::from_chars, checked over the whole text.
Syntax checkSyntax(std::string_view text) {
    Syntax syntax;
    size_t i = 0;
    if (i < text.size() && text[i] == '-')
        ++i;
    std::string_view body = text.substr(i);
    if (equalsIgnoringCase(body, "inf") || equalsIgnoringCase(body, "infinity") || isNanWord(body)) {
        syntax.valid = syntax.special = true;
        return syntax;
    }
    size_t digits = 0;
    for (; i < text.size() && isDigit(text[i]); ++i, ++digits)
        syntax.nonZeroDigit |= text[i] != '0';
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && isDigit(text[i]); ++i, ++digits)
            syntax.nonZeroDigit |= text[i] != '0';
    if (digits == 0)
        return syntax;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        size_t exponentDigits = 0;
        for (; i < text.size() && isDigit(text[i]); ++i)
            ++exponentDigits;
        if (exponentDigits == 0)
            return syntax;
    }
    syntax.valid = i == text.size();
    return syntax;
}

template <class T, class Parsed>
Parsed readPortable(std::string_view text, T (*convert)(const char*, char**)) {
    Parsed parsed;
    Syntax syntax = checkSyntax(text);
    if (!syntax.valid) {
        parsed.error = NumberError::NotANumber;
        return parsed;
    }
    // The C library reads the same syntax (and more, which the check above has ruled out); its decimal
    // point is '.' in the "C" locale that programs start in and this game never changes.
    std::string copy(text);
    T value = convert(copy.c_str(), nullptr);
    if (!syntax.special && (std::isinf(value) || (value == 0 && syntax.nonZeroDigit))) {
        parsed.error = NumberError::OutOfRange;
        return parsed;
    }
    parsed.value = value;
    return parsed;
}

double toDouble(const char* text, char** end) {
    return std::strtod(text, end);
}
float toFloat(const char* text, char** end) {
    return std::strtof(text, end);
}

// A finite, non-zero value's shortest round-tripping digits and decimal exponent:
// value = 0.d1d2d3... × 10^(exponent + 1), i.e. d1.d2d3... × 10^exponent.
struct Digits {
    std::string digits;
    int exponent = 0;
};

template <class T>
bool readsBackAs(const char* text, T value) {
    if constexpr (std::is_same_v<T, float>)
        return std::strtof(text, nullptr) == value;
    else
        return std::strtod(text, nullptr) == value;
}

// A decimal of at most `low` significant digits always survives the trip through a normal value of the
// type (6 for float, 15 for double), so the value rounded to `low` digits, with its trailing zeros
// dropped, is the shortest text whenever one that short exists; longer ones are tried up to the number
// that always suffices. Subnormal values carry fewer bits, so for them every length is tried.
template <class T>
Digits shortestDigits(T value, int low, int high) {
    char buffer[64];
    if (std::fabs(value) < std::numeric_limits<T>::min())
        low = 1;
    for (int precision = low;; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, static_cast<double>(value));
        if (precision >= high || readsBackAs(buffer, value))
            break;
    }
    // buffer: [-]d[.ddd]e±XX
    Digits out;
    const char* p = buffer;
    if (*p == '-')
        ++p;
    for (; *p && *p != 'e'; ++p)
        if (isDigit(*p))
            out.digits += *p;
    out.exponent = std::atoi(p + 1);
    while (out.digits.size() > 1 && out.digits.back() == '0')
        out.digits.pop_back();
    return out;
}

std::string scientificForm(const Digits& d) {
    std::string text(1, d.digits[0]);
    if (d.digits.size() > 1)
        text += "." + d.digits.substr(1);
    int exponent = d.exponent;
    text += exponent < 0 ? "e-" : "e+";
    std::string power = std::to_string(exponent < 0 ? -exponent : exponent);
    if (power.size() < 2)
        power.insert(0, "0");
    return text + power;
}

// Plain notation of the digits; an integer too long for them is written as its exact value, as the
// library does (the value is then exactly that integer).
template <class T>
std::string fixedForm(const Digits& d, T value) {
    const int count = static_cast<int>(d.digits.size());
    if (d.exponent < 0)
        return "0." + std::string(static_cast<size_t>(-d.exponent - 1), '0') + d.digits;
    if (d.exponent + 1 < count)
        return d.digits.substr(0, static_cast<size_t>(d.exponent + 1)) + "." +
               d.digits.substr(static_cast<size_t>(d.exponent + 1));
    if (d.exponent + 1 == count)
        return d.digits;
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.0f", std::fabs(static_cast<double>(value)));
    return buffer;
}

template <class T>
std::string specialText(T value) {
    if (std::isnan(value))
        return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    return std::signbit(value) ? "-0" : "0";
}

template <class T>
std::string portableText(T value, bool plainOnly, int low, int high) {
    if (!std::isfinite(value) || value == 0)
        return specialText(value);
    Digits d = shortestDigits(value, low, high);
    std::string sign = value < 0 ? "-" : "";
    std::string plain = fixedForm(d, value);
    if (plainOnly)
        return sign + plain;
    std::string scientific = scientificForm(d);
    // The shorter of the two; plain notation on a tie.
    return sign + (plain.size() <= scientific.size() ? plain : scientific);
}

#if ENG_LIBRARY_FLOAT_CHARS
template <class Parsed, class T>
Parsed readLibrary(std::string_view text) {
    Parsed parsed;
    T value{};
    const char* last = text.data() + text.size();
    auto [end, error] = std::from_chars(text.data(), last, value, std::chars_format::general);
    if (error == std::errc::result_out_of_range && end == last)
        parsed.error = NumberError::OutOfRange;
    else if (error != std::errc() || end != last || text.empty())
        parsed.error = NumberError::NotANumber;
    else
        parsed.value = value;
    return parsed;
}

template <class T, class... Format>
std::string libraryText(T value, Format... format) {
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format...);
    return std::string(buffer, result.ptr);
}
#endif

}  // namespace

namespace portable {

ParsedNumber readDouble(std::string_view text) {
    return readPortable<double, ParsedNumber>(text, toDouble);
}

ParsedFloat readFloat(std::string_view text) {
    return readPortable<float, ParsedFloat>(text, toFloat);
}

std::string shortestText(double value) {
    return portableText(value, false, 15, 17);
}

std::string shortestText(float value) {
    return portableText(value, false, 6, 9);
}

std::string fixedText(float value) {
    return portableText(value, true, 6, 9);
}

}  // namespace portable

#if ENG_LIBRARY_FLOAT_CHARS
ParsedNumber readDouble(std::string_view text) {
    return readLibrary<ParsedNumber, double>(text);
}
ParsedFloat readFloat(std::string_view text) {
    return readLibrary<ParsedFloat, float>(text);
}
std::string shortestText(double value) {
    return libraryText(value);
}
std::string shortestText(float value) {
    return libraryText(value);
}
std::string fixedText(float value) {
    return libraryText(value, std::chars_format::fixed);
}
#else
ParsedNumber readDouble(std::string_view text) {
    return portable::readDouble(text);
}
ParsedFloat readFloat(std::string_view text) {
    return portable::readFloat(text);
}
std::string shortestText(double value) {
    return portable::shortestText(value);
}
std::string shortestText(float value) {
    return portable::shortestText(value);
}
std::string fixedText(float value) {
    return portable::fixedText(value);
}
#endif

}  // namespace eng
