#pragma once

#include <string>

namespace Vantorin {

// A file written beside its destination and put in its place only once it
// is whole, so a save that fails part-way (a full disk, a folder that cannot
// be written) leaves the old file as it was. Write everything to
// GetPartialPath(), then Commit; left without a commit, the partial file is
// removed.
class FileReplacement {
public:
    explicit FileReplacement(const std::string& path);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    const std::string& GetPath() const { return path_; }
    const std::string& GetPartialPath() const { return partial_; }

    // Puts the partial file in the destination's place. False when it
    // cannot, with errno as the rename left it.
    bool Commit();
    // The same, but a destination that already holds the partial file's
    // bytes is left untouched (neither written nor renamed over).
    bool CommitIfChanged();

private:
    std::string path_;
    std::string partial_;
    bool committed_ = false;
};

}  // namespace Vantorin
