/*
 * Keeps a process-wide server flag, atomic so that threads may read it while it is set, and
 * unbuffers standard output on the first CreateConsole call.
 */
#include "core/Console.h"

#include <atomic>
#include <cstdio>

namespace Vantorin {

namespace {

std::atomic<bool> serverConsole{false};

}  // namespace

void SetServerConsole(bool server) {
    serverConsole = server;
}

bool IsServerConsole() {
    return serverConsole;
}

void CreateConsole() {
    static bool created = false;
    if (created) return;
    created = true;
    std::setvbuf(stdout, nullptr, _IONBF, 0);
}

}  // namespace Vantorin
