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
        extension_ = rest.substr(dot);
    }
}

}  // namespace Vantorin
