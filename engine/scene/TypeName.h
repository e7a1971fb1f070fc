#pragma once
// Type names as a reader knows them from the source, for error messages: "game::DynamiteOrder" rather
// than the compiler's mangled "N4game13DynamiteOrderE".

#include <string>
#include <typeinfo>

namespace eng {

std::string readableTypeName(const std::type_info& type);

}  // namespace eng
