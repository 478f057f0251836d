/*
 * Demangles a type's run-time name with the C++ ABI's own function, whose malloc'd buffer goes to
 * free, and falls back to the raw name.
 */
#include "core/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace Vantorin {

std::string ReadableTypeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return std::string("class ") + (status == 0 && demangled ? demangled.get() : type.name());
}

}  // namespace Vantorin
