/*
 * Turns the compiler's name for a type into the one written in source, falling back to the mangled
 * text when it cannot be read. The platform picks one of two demangled() functions: a small
 * recursive reader under Emscripten, the C++ runtime's demangler elsewhere. Either result then
 * passes through the same shortening of the standard string's long spelling. The small reader
 * moves one shared position, at_, through the text, and an empty optional from any part makes the
 * whole read fail.
 */
#include "engine/scene/TypeName.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

#ifndef __EMSCRIPTEN__
#include <cxxabi.h>
#endif

namespace eng {

namespace {

// The standard library spells its string out in full; nobody writes it that way.
void shortenStandardString(std::string& name) {
    // Builds of the standard library differ in whether the inline namespace __cxx11 shows in the
    // name. Neither spelling contains the other, so their order does not matter.
    const std::string full =
        "std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >";
    const std::string plain = "std::basic_string<char, std::char_traits<char>, std::allocator<char> >";
    for (const std::string* spelling : {&full, &plain})
        for (size_t at = name.find(*spelling); at != std::string::npos; at = name.find(*spelling))
            name.replace(at, spelling->size(), "std::string");
}

#ifdef __EMSCRIPTEN__
// The standard library's full demangler would be 50 kB of the browser's download, for messages about
// programming faults. This reader spells out the names such messages meet (classes in namespaces,
// built-in types, pointers and const); anything else (templates) stays as the compiler wrote it.
class PlainNameReader {
  public:
    // Only a view is kept, so the mangled text must outlive the reader.
    explicit PlainNameReader(std::string_view mangled) : text_(mangled) {}

    std::optional<std::string> read() {
        std::optional<std::string> type = readType();
        // Text left over means the name was not fully understood: "if" would read as int with "f"
        // remaining, and is refused rather than half translated.
        if (!type || at_ != text_.size())
            return std::nullopt;
        return type;
    }

  private:
    std::optional<std::string> readType() {
        if (at_ >= text_.size())
            return std::nullopt;
        char c = text_[at_];
        // These prefixes come before the type they modify, so the inner type is read first and the
        // mark is put after it: "PKc" gives "char", then "char const", then "char const*".
        if (c == 'P' || c == 'R' || c == 'K') {
            ++at_;
            std::optional<std::string> inner = readType();
            if (!inner)
                return std::nullopt;
            return *inner + (c == 'P' ? "*" : c == 'R' ? "&" : " const");
        }
        if (c == 'N')
            return readNested();
        if (c >= '0' && c <= '9')
            return readSourceName();
        ++at_;
        return builtin(c);
    }

    // Reads from N to its closing E, joining the parts with "::": "N4game13DynamiteOrderE" gives
    // "game::DynamiteOrder".
    std::optional<std::string> readNested() {
        ++at_;
        std::string name;
        if (text_.compare(at_, 2, "St") == 0) {
            name = "std";
            at_ += 2;
        }
        while (at_ < text_.size() && text_[at_] != 'E') {
            std::optional<std::string> part = readSourceName();
            if (!part)
                return std::nullopt;
            // The library's inline namespace (std::__2::) is no part of the name a reader knows.
            if (name == "std" && part->rfind("__", 0) == 0)
                continue;
            name += name.empty() ? *part : "::" + *part;
        }
        // A missing E or a name without parts is a failure; otherwise the E is stepped over, so
        // that read() finds the end of the text.
        if (at_ >= text_.size() || name.empty())
            return std::nullopt;
        ++at_;
        return name;
    }

    std::optional<std::string> readSourceName() {
        size_t length = 0;
        size_t start = at_;
        // At most six digits are taken, which keeps length below a million and free of overflow.
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9' && at_ - start < 6)
            length = length * 10 + static_cast<size_t>(text_[at_++] - '0');
        // Comparing with what remains, instead of adding length to at_, keeps the substr below
        // within the text.
        if (at_ == start || length == 0 || length > text_.size() - at_)
            return std::nullopt;
        std::string part(text_.substr(at_, length));
        at_ += length;
        return part;
    }

    // The one-letter codes of the Itanium C++ ABI. Any other letter fails the whole read, so the
    // caller shows the mangled name.
    static std::optional<std::string> builtin(char code) {
        switch (code) {
            case 'v':
                return "void";
            case 'b':
                return "bool";
            case 'c':
                return "char";
            case 'a':
                return "signed char";
            case 'h':
                return "unsigned char";
            case 's':
                return "short";
            case 't':
                return "unsigned short";
            case 'i':
                return "int";
            case 'j':
                return "unsigned int";
            case 'l':
                return "long";
            case 'm':
                return "unsigned long";
            case 'x':
                return "long long";
            case 'y':
                return "unsigned long long";
            case 'f':
                return "float";
            case 'd':
                return "double";
            case 'e':
                return "long double";
            default:
                return std::nullopt;
        }
    }

    std::string_view text_;
    size_t at_ = 0;
};

std::string demangled(const char* mangled) {
    // The one template such messages meet, as this standard library mangles it.
    if (std::string_view(mangled) == "NSt3__212basic_stringIcNS_11char_traitsIcEENS_9allocatorIcEEEE")
        return "std::string";
    return PlainNameReader(mangled).read().value_or(mangled);
}
#else
// The runtime's demangler allocates its result with malloc, so it must be released with free, not
// delete.
struct FreeDemangled {
    void operator()(char* text) const { std::free(text); }
};

std::string demangled(const char* mangled) {
    int status = 0;
    std::unique_ptr<char, FreeDemangled> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status));
    // The returned string copies the characters before the buffer is freed at the end of the
    // function.
    return status == 0 && name ? name.get() : mangled;
}
#endif

}  // namespace

std::string readableTypeName(const std::type_info& type) {
    std::string name = demangled(type.name());
    shortenStandardString(name);
    return name;
}

}  // namespace eng
