#include "platform/QuitSignals.h"

#include <signal.h>

namespace Vantorin {

namespace {

volatile sig_atomic_t raised = 0;
bool installed = false;
struct sigaction previousInt;
struct sigaction previousTerm;

void OnQuitSignal(int) {
    raised = 1;
}

}  // namespace

void QuitSignals::Install() {
    if (installed) return;
    struct sigaction action = {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // The first signal asks politely; should the shutdown hang, the next one
    // gets the default action and ends the process.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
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
