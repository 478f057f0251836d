/*
 * Owns the cached files through raw pointers in a map: CreateFile allocates them, DeleteFile and
 * ReloadDataFiles free them, and a pointer handed out earlier dangles from then on.
 */
#include "core/DataManager.h"

#include "core/Assert.h"

namespace Vantorin {

DataManager::~DataManager() {
    ReloadDataFiles();
}

DataFile* DataManager::CreateFile(const std::string& name) {
    // Inserting null first tests and claims the name in one lookup, so nothing is allocated for a
    // duplicate.
    auto inserted = files_.insert(FilePair(name, nullptr));
    if (!inserted.second) return nullptr;
    DataFile* file = new DataFile;
    inserted.first->second = file;
    return file;
}

DataFile* DataManager::GetFile(const std::string& name) const {
    auto find = files_.find(name);
    return find == files_.end() ? nullptr : find->second;
}

void DataManager::DeleteFile(const std::string& name) {
    auto find = files_.find(name);
    VANTORIN_FAIL_RETURN(find == files_.end(), "Cannot delete a file (%s) that does not exist.",
                         name.c_str());
    delete find->second;
    files_.erase(find);
}

void DataManager::ReloadDataFiles() {
    for (FilePair& pair : files_) delete pair.second;
    files_.clear();
}

}  // namespace Vantorin
