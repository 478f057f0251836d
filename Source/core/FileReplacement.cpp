#include "core/FileReplacement.h"

#include <cstdio>

namespace Vantorin {

FileReplacement::FileReplacement(const std::string& path)
    : path_(path), partial_(path + ".saving") {}

FileReplacement::~FileReplacement() {
    if (!committed_) std::remove(partial_.c_str());
}

bool FileReplacement::Commit() {
    committed_ = std::rename(partial_.c_str(), path_.c_str()) == 0;
    return committed_;
}

}  // namespace Vantorin
