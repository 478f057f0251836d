#pragma once

// Where the tests find the checked-in tree and the program built beside them.
// The values live in one generated source file, so the clone's absolute paths
// reach no other object and a second clone reuses the compiler cache.
namespace Vantorin::TestPaths {

// The root of the source tree (Objects/, Components/, Shaders/ ...).
extern const char* const kSourceFolder;
// The game program of this build.
extern const char* const kProgram;

}  // namespace Vantorin::TestPaths
