/*
 * Lists a folder's regular files by name ending, through the POSIX directory calls, and cuts file
 * names at their first dot.
 */
#include "platform/FileSearch.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>

namespace Vantorin {

namespace {

bool EndsWithIgnoringCase(const std::string& text, const std::string& ending) {
    if (text.size() < ending.size()) return false;
    // Compares backwards from the last characters; the length check above keeps the reverse walk
    // inside text.
    return std::equal(ending.rbegin(), ending.rend(), text.rbegin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
}

}  // namespace

std::vector<std::string> FileSearch::FilesWithExtension(const std::string& folder,
                                                        const std::string& extension) {
    std::vector<std::string> names;
    DIR* directory = opendir(folder.empty() ? "." : folder.c_str());
    if (directory == nullptr) return names;
    // stat needs the folder in front, while the result holds bare names: "a" gives "a/", and an
    // empty folder adds nothing.
    std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    while (dirent* entry = readdir(directory)) {
        std::string name = entry->d_name;
        if (!EndsWithIgnoringCase(name, extension)) continue;
        struct stat info;
        if (stat((prefix + name).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        names.push_back(name);
    }
    closedir(directory);
    // readdir returns entries in no defined order.
    std::sort(names.begin(), names.end());
    return names;
}

std::string FileSearch::NameBeforeFirstDot(const std::string& fileName) {
    // Without a dot, find gives npos and the whole name is kept; ".dds" gives an empty string.
    return fileName.substr(0, fileName.find('.'));
}

}  // namespace Vantorin
