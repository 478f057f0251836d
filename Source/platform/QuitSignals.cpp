#include "platform/QuitSignals.h"

#include <signal.h>
#include <time.h>

#include <atomic>

namespace Vantorin {

namespace {

// A second signal of a kind this soon after the first is the same request
// sent twice: timeout(1) signals the program and then its whole process
// group. A later one ends the process, should the shutdown hang.
constexpr long long kRepeatNanoseconds = 500000000;

volatile sig_atomic_t raised = 0;
bool installed = false;
struct sigaction previousInt;
struct sigaction previousTerm;
// Per kind (SIGINT, SIGTERM): when the first came, in nanoseconds of the
// monotonic clock (never 0), or 0. Atomic: another thread may take the
// same kind while a handler runs.
std::atomic<long long> firstReceived[2] = {{0}, {0}};

void OnQuitSignal(int signal) {
    const int kind = signal == SIGINT ? 0 : 1;
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long at = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec + 1;
    long long first = 0;
    if (firstReceived[kind].compare_exchange_strong(first, at)) {
        raised = 1;
        return;
    }
    if (at - first < kRepeatNanoseconds) return;
    // The default action, once this handler returns and unblocks it.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

}  // namespace

void QuitSignals::Install() {
    if (installed) return;
    firstReceived[0] = 0;
    firstReceived[1] = 0;
    struct sigaction action = {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &previousInt);
    sigaction(SIGTERM, &action, &previousTerm);
    installed = true;

    sigset_t quitSignals;
    sigemptyset(&quitSignals);
    sigaddset(&quitSignals, SIGINT);
    sigaddset(&quitSignals, SIGTERM);
    pthread_sigmask(SIG_UNBLOCK, &quitSignals, nullptr);
}

void QuitSignals::Uninstall() {
    if (!installed) return;
    sigaction(SIGINT, &previousInt, nullptr);
    sigaction(SIGTERM, &previousTerm, nullptr);
    installed = false;
}

bool QuitSignals::IsRaised() {
    return raised != 0;
}

void QuitSignals::Clear() {
    raised = 0;
}

}  // namespace Vantorin
