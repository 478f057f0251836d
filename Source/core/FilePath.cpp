/*
 * Splits a path at its last separator and then at the last dot after it, and separately judges
 * from the text alone whether a relative path climbs above its start.
 */
#include "core/FilePath.h"

namespace Vantorin {

FilePath::FilePath(const std::string& path) : fullPath_(path) {
    const size_t separator = path.find_last_of("\\/");
    const size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
    directory_ = path.substr(0, nameStart);
    const std::string rest = path.substr(nameStart);
    const size_t dot = rest.find_last_of('.');
    if (dot == std::string::npos) {
        name_ = rest;
    } else {
        name_ = rest.substr(0, dot);
        // The dot stays with the extension: "a/b.tar.gz" gives "a/", "b.tar" and ".gz".
        extension_ = rest.substr(dot);
    }
}

bool FilePath::StaysInside(const std::string& path) {
    if (path.empty() || path[0] == '/' || path[0] == '\\') return false;
    int depth = 0;
    for (size_t start = 0; start <= path.size();) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part == "..") {
            // Tested at every step, since a later name would raise the depth again: "a/../../b"
            // counts 1, 0, -1.
            if (--depth < 0) return false;
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
        start = end + 1;
    }
    return true;
}

}  // namespace Vantorin
