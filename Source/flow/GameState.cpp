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

}  // namespace Vantorin
