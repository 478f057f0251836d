#pragma once

namespace Vantorin {

// Builds every engine object in its order, runs the main loop and tears
// everything down in reverse. Returns the process exit code.
int RunEngine(int argc, char** argv);

}  // namespace Vantorin
