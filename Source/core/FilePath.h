#pragma once

#include <string>

namespace Vantorin {

// Splits a path into the directory (through the last '\\' or '/'), the name
// (up to the last '.') and the extension (from the last '.').
class FilePath {
public:
    explicit FilePath(const std::string& path);

    // Whether a relative path stays inside the folder it starts from: it is
    // not absolute and no ".." (after '/' or '\\') climbs above its start.
    // Names that data files join to the game's folders must, so that no data
    // file reaches a file outside them.
    static bool StaysInside(const std::string& path);

    std::string fullPath_;
    std::string directory_;
    std::string name_;
    std::string extension_;
};

}  // namespace Vantorin
