#pragma once

namespace Vantorin {

// Names of components that belong to the game above the engine but that
// engine systems look for on an object: a body orbits only an object that
// has a "Planet", and a collision list keeps what it hit by whether it has
// "Health" or an "AIBot". Each of those classes names itself with the same
// text; these constants spare the lower layers its header.
namespace ComponentName {
constexpr const char* Planet = "Planet";
constexpr const char* Health = "Health";
constexpr const char* AIBot = "AIBot";
}  // namespace ComponentName

}  // namespace Vantorin
