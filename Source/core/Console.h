#pragma once

namespace Vantorin {

// The development console: the terminal the program was started from, with
// standard output unbuffered so a report is on screen before a dialog or a
// crash. Made once by static initialisation in the development configuration;
// further calls do nothing.
void CreateConsole();

// Whether the console is a game server's: its reader runs the server, and
// is not told what concerns only a player at this machine (the gamepads'
// mappings, how long the pictures took to load). Set once by the entry
// point, before the systems are built.
void SetServerConsole(bool server);
bool IsServerConsole();

}  // namespace Vantorin
