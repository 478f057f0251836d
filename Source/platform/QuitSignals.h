#pragma once

namespace Vantorin {

// Turns SIGINT and SIGTERM into a quit request that the main loop polls: a
// signal handler may only set a flag, never broadcast.
class QuitSignals {
public:
    // Installs the handlers and unblocks both signals, so one that arrived
    // while they were blocked is delivered now. A second signal of a kind
    // ends the process as usual, unless it comes within half a second of the
    // first: then it is the same request sent twice.
    static void Install();
    // Puts the previous handlers back.
    static void Uninstall();
    static bool IsRaised();
    static void Clear();
};

}  // namespace Vantorin
