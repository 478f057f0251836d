#pragma once

#include <string>

namespace Vantorin {

// Splits a path into the directory (through the last '\\' or '/'), the name
// (up to the last '.') and the extension (from the last '.').
class FilePath {
public:
    explicit FilePath(const std::string& path);

    std::string fullPath_;
    std::string directory_;
    std::string name_;
    std::string extension_;
};

}  // namespace Vantorin
