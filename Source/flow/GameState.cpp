/*
 * Builds a state's level paths from its name and recognises paths of that form, both from the same
 * two constants.
 */
#include "flow/GameState.h"

namespace Vantorin {

namespace {
const char* const kLevelRoot = "Levels";
const char* const kLevelFileName = "GameObjects.kvd";
}  // namespace

std::string GameState::GetLevelFolder() const {
    return std::string(kLevelRoot) + "/" + name_;
}

std::string GameState::GetLevelFile() const {
    return GetLevelFolder() + "/" + kLevelFileName;
}

bool GameState::IsLevelFile(const std::string& path) {
    const std::string prefix = std::string(kLevelRoot) + "/";
    const std::string suffix = std::string("/") + kLevelFileName;
    // Equal length means an empty folder name; shorter, the two ends could share a slash:
    // "Levels/GameObjects.kvd" has 22 characters, under 7 + 16 = 23.
    if (path.size() <= prefix.size() + suffix.size() ||
        path.compare(0, prefix.size(), prefix) != 0 ||
        path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const std::string folder =
        path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
    return folder != "." && folder != ".." && folder.find_first_of("/\\") == std::string::npos;
}

}  // namespace Vantorin
