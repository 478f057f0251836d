#pragma once

#include <string>

#include "core/Stream.h"

namespace Vantorin {

// A string value that may be empty. Values are separated by white space, so
// an empty string would leave no token and the next value would be read in
// its place: it is written as the token "" and read back as empty.
inline Stream& WriteDataString(Stream& stream, const std::string& value) {
    return stream.Write(value.empty() ? std::string("\"\"") : value);
}

inline Stream& ReadDataString(Stream& stream, std::string& value) {
    stream.Read(value);
    if (value == "\"\"") value.clear();
    return stream;
}

}  // namespace Vantorin
