/*
 * Turns a type_info into source-like text by running the ABI demangler and then folding both long
 * spellings of std::string into the short one.
 */
#include "engine/scene/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace eng {

namespace {

struct FreeDemangled {
    void operator()(char* text) const { std::free(text); }
};

// The standard library spells its string out in full; nobody writes it that way.
void shortenStandardString(std::string& name) {
    const std::string full =
        "std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >";
    // Neither spelling contains the other, and the replacement contains neither, so each search
    // loop ends.
    const std::string plain = "std::basic_string<char, std::char_traits<char>, std::allocator<char> >";
    for (const std::string* spelling : {&full, &plain})
        for (size_t at = name.find(*spelling); at != std::string::npos; at = name.find(*spelling))
            name.replace(at, spelling->size(), "std::string");
}

}  // namespace

std::string readableTypeName(const std::type_info& type) {
    int status = 0;
    // Given no buffer, the demangler allocates with malloc, hence the deleter calling free.
    std::unique_ptr<char, FreeDemangled> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status));
    // A failed demangling falls back to the raw name.
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    shortenStandardString(name);
    return name;
}

}  // namespace eng
