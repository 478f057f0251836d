#pragma once

#include <string>
#include <typeinfo>

namespace Vantorin {

// The readable name of a type as run-time type information gives it, with
// its class keyword: "class Vantorin::Core".
std::string ReadableTypeName(const std::type_info& type);

}  // namespace Vantorin
