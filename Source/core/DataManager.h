#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "core/Memory.h"
#include "core/Singleton.h"

namespace Vantorin {

// The parsed values of one data file, each type in its own list in reading
// order. Labels, separators and line ends are never stored.
class DataFile : public MemoryObject {
public:
    std::vector<int> ints_;
    std::vector<float> floats_;
    std::vector<std::string> strings_;
};

// The cache of data files by name, so that objects created often cost no
// file access and no parsing after their first creation.
class DataManager : public Singleton<DataManager> {
public:
    DataManager() = default;
    ~DataManager() override;

    // A new, empty file stored under the name, or null when the name is
    // already cached (nothing changes then).
    DataFile* CreateFile(const std::string& name);
    // The cached file of that name, or null.
    DataFile* GetFile(const std::string& name) const;
    void DeleteFile(const std::string& name);
    // Empties the cache: every file is read from disk again at its next use.
    void ReloadDataFiles();
    size_t GetFileCount() const { return files_.size(); }

private:
    using FilePair = std::pair<const std::string, DataFile*>;
    std::unordered_map<std::string, DataFile*> files_;
};

}  // namespace Vantorin
