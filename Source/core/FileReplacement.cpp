#include "core/FileReplacement.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace Vantorin {

namespace {

// Each replacement writes a partial file of its own, so two saves of one file
// at once (two processes, two threads) never write into the same partial
// file; the last to commit wins with a whole file.
std::string PartialPathFor(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    return path + ".saving." + std::to_string(getpid()) + "." + std::to_string(counter++);
}

std::string FileBytes(const std::string& path, bool& exists) {
    std::ifstream in(path, std::ios::binary);
    exists = bool(in);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

FileReplacement::FileReplacement(const std::string& path)
    : path_(path), partial_(PartialPathFor(path)) {}

FileReplacement::~FileReplacement() {
    if (!committed_) std::remove(partial_.c_str());
}

bool FileReplacement::Commit() {
    committed_ = std::rename(partial_.c_str(), path_.c_str()) == 0;
    return committed_;
}

bool FileReplacement::CommitIfChanged() {
    bool partialExists = false, oldExists = false;
    const std::string written = FileBytes(partial_, partialExists);
    if (partialExists && written == FileBytes(path_, oldExists) && oldExists) return true;
    return Commit();
}

}  // namespace Vantorin
