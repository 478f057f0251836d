#pragma once

namespace Vantorin {

// The development console: the terminal the program was started from, with
// standard output unbuffered so a report is on screen before a dialog or a
// crash. Made once by static initialisation in the development configuration;
// further calls do nothing.
void CreateConsole();

}  // namespace Vantorin
