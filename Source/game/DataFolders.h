#pragma once

#include <string>
#include <vector>

namespace Vantorin {

// The game reads its data from folders below the working folder: the effect
// files, the object, component and level files, and the assets the build
// writes. Started anywhere else it would run without them (a black window),
// so the entry point checks for them before anything else.
namespace DataFolders {

// The folders, as "Shaders/" or "Assets/Textures/", in the order reported.
const std::vector<std::string>& Required();

// Those of them that are not folders below `root`.
std::vector<std::string> MissingBelow(const std::string& root);

// What to tell the player who started the program in `root`, where
// `missing` are not found: where it looked, what is missing and how to start
// it instead.
std::string Report(const std::string& root, const std::vector<std::string>& missing);

}  // namespace DataFolders

}  // namespace Vantorin
