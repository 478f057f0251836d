/*
 * Prints failed checks and log lines, passes errors to a listener and decides whether the program
 * goes on, exits or tells the caller true. AssertReportV does the main work: it formats, prints
 * under the lock, releases it and then follows the policy, which is a forced one or else one read
 * from the environment. The listener, asker and dialog are shared between threads under a single
 * mutex; the forced policy is atomic.
 */
#include "core/Assert.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>

#include "core/Console.h"
#include "core/FilePath.h"

namespace Vantorin {

namespace {

// Characters in one formatted message; the buffer has one more for the terminator, and longer text
// is cut.
const size_t kMaxMessage = 2047;

// Reports may come from the network thread: one lock keeps a report's text
// whole on the console. Nobody holds it while a dialog waits for an answer.
std::mutex& ReportMutex() {
    // A static inside a function is built at first use, so a report made while other static
    // objects are still being constructed finds it ready. The listener, asker and dialog are held
    // the same way.
    static std::mutex mutex;
    return mutex;
}

AssertListener& Listener() {
    static AssertListener listener;
    return listener;
}

// -1 means that no policy is forced. GetAssertPolicy takes any value from 0 up as a policy, so the
// enum's values must not be negative.
std::atomic<int> policyOverride{-1};

AssertAsker& Asker() {
    static AssertAsker asker;
    return asker;
}

AssertAsker& Dialog() {
    static AssertAsker dialog;
    return dialog;
}

// The answer of the stand-in asker, else of the dialog (0 abort, 1 retry,
// 2 ignore); -1 when there is neither.
int Ask(const char* title, const char* text) {
    AssertAsker asker;
    {
        // The callable is copied under the lock and called after its release. A question can wait
        // long, and a report made while it is open needs this same mutex.
        std::lock_guard<std::mutex> lock(ReportMutex());
        asker = Asker() ? Asker() : Dialog();
    }
    return asker ? asker(title, text) : -1;
}

// True when a window system is reachable, so a dialog can be shown.
bool HasDisplay() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    // These SDL drivers show no window, so they overrule a DISPLAY or WAYLAND_DISPLAY that is set.
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0))
        return false;
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display.
    return (x && *x) || (wayland && *wayland);
}

// Linux lists the tracing process in this file, with 0 for none. Where the file cannot be opened
// the loop does not run and the answer is false.
bool IsDebuggerAttached() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The label is 10 characters long, and atoi skips the blank space after it: a tracer id of
        // 1234 gives true, 0 gives false.
        if (line.rfind("TracerPid:", 0) == 0) return std::atoi(line.c_str() + 10) != 0;
    }
    return false;
}

AssertPolicy PolicyFromEnvironment() {
    AssertPolicy policy;
    // An explicit setting wins even in an automated run; an unset or unknown one falls through to
    // the tests below.
    if (ParseAssertPolicy(std::getenv("VANTORIN_ASSERT"), policy)) return policy;
    // An automated run must never wait on a dialog nobody can answer.
    const char* ci = std::getenv("CI");
    // Any text that is not empty counts, even "0" or "false".
    if (ci && *ci) return AssertPolicy::Continue;
    return HasDisplay() ? AssertPolicy::Dialog : AssertPolicy::Continue;
}

const char* LevelPrefix(int level) {
    switch (level) {
        case AssertWarning:
            return "WARNING @ ";
        case AssertError:
            return "ERROR @ ";
        case AssertCrash:
            return "CRASHING... DO NOT IGNORE! ";
        default:
            return "";
    }
}

std::string FormatMessage(const char* format, va_list args) {
    char buffer[kMaxMessage + 1];
    // This uses up args, so a caller that needs them again must take a va_copy first.
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    return buffer;
}

#if VANTORIN_DEVELOPMENT
// Made here, in a file every development build links, so it exists before
// the entry point and before any static object's report.
struct ConsoleMaker {
    ConsoleMaker() { CreateConsole(); }
};
ConsoleMaker consoleMaker;
#endif

}  // namespace

AssertPolicy GetAssertPolicy() {
    const int forced = policyOverride.load();
    if (forced >= 0) return static_cast<AssertPolicy>(forced);
    // The environment is read once, at the first call with no forced policy; later changes to its
    // variables have no effect. A forced policy is looked up anew at each call.
    static const AssertPolicy policy = PolicyFromEnvironment();
    return policy;
}

// The match is exact and depends on case: "abort" is accepted, "Abort" is not. On failure the
// policy passed in keeps its value.
bool ParseAssertPolicy(const char* value, AssertPolicy& policy) {
    if (value == nullptr) return false;
    const struct {
        const char* name;
        AssertPolicy policy;
    } names[] = {{"dialog", AssertPolicy::Dialog},
                 {"continue", AssertPolicy::Continue},
                 {"abort", AssertPolicy::Abort}};
    for (const auto& name : names) {
        if (std::strcmp(value, name.name) != 0) continue;
        policy = name.policy;
        return true;
    }
    return false;
}

void SetAssertPolicy(AssertPolicy policy) {
    policyOverride = static_cast<int>(policy);
}

// The previous listener is handed back so that the caller can restore it afterwards.
AssertListener SetAssertListener(AssertListener listener) {
    std::lock_guard<std::mutex> lock(ReportMutex());
    AssertListener previous = std::move(Listener());
    Listener() = std::move(listener);
    return previous;
}

void SetAssertDialog(AssertAsker dialog) {
    std::lock_guard<std::mutex> lock(ReportMutex());
    Dialog() = std::move(dialog);
}

AssertAsker SetAssertAsker(AssertAsker asker) {
    std::lock_guard<std::mutex> lock(ReportMutex());
    AssertAsker previous = std::move(Asker());
    Asker() = std::move(asker);
    return previous;
}

// A null condition prints as empty parentheses, a null path as an empty file name, and a null
// format leaves out the second line. args is used up only when there is a format.
std::string FormatAssertReport(int line, int level, const char* condition, const char* sourcePath,
                               const char* format, va_list args) {
    const FilePath path(sourcePath ? sourcePath : "");
    std::string text = LevelPrefix(level);
    text += path.name_ + path.extension_;
    text += ", line " + std::to_string(line) + ": (" + (condition ? condition : "") + ")\n";
    if (format) text += " --> " + FormatMessage(format, args) + "\n";
    return text;
}

bool AssertReportV(int line, int level, const char* condition, const char* sourcePath,
                   const char* format, va_list args) {
    va_list copy;
    // The message is formatted twice, once inside the full text and once alone for the listener.
    // The first pass uses up args, so the second needs its own copy.
    va_copy(copy, args);
    const std::string text = FormatAssertReport(line, level, condition, sourcePath, format, args);
    AssertInfo info;
    info.line = line;
    info.level = level;
    info.condition = condition ? condition : "";
    const FilePath path(sourcePath ? sourcePath : "");
    info.file = path.name_ + path.extension_;
    if (format) info.message = FormatMessage(format, copy);
    va_end(copy);
    info.text = text;

    {
        // The lock keeps the text whole; it is let go before asking, so a
        // dialog blocks only the thread that made the report.
        std::lock_guard<std::mutex> lock(ReportMutex());
        std::fputs(text.c_str(), stdout);
        std::fflush(stdout);
        // The listener runs with the lock held, and std::mutex is not recursive: a listener must
        // not report, call LogError or replace the listener itself.
        if (Listener()) Listener()(info);
    }
    // Reports at level 0 or below are printed and heard, but they neither ask nor exit under any
    // policy.
    if (level <= 0) return false;

    switch (GetAssertPolicy()) {
        case AssertPolicy::Continue:
            return false;
        case AssertPolicy::Abort:
            // std::exit still runs atexit handlers and the destructors of static objects, which
            // std::abort would skip.
            std::exit(1);
        case AssertPolicy::Dialog:
            break;
    }
    switch (Ask("Vantorin Uh-oh...", text.c_str())) {
        case 0:
            std::exit(1);
        case 1:
            // This is the one path that can return true: the answer is 1 and a debugger is
            // attached. Ignore, or -1 when there is nobody to ask, lets the program go on.
            return IsDebuggerAttached();
        default:
            return false;
    }
}

bool AssertReport(int line, int level, const char* condition, const char* sourcePath,
                  const char* format, ...) {
    va_list args;
    va_start(args, format);
    const bool result = AssertReportV(line, level, condition, sourcePath, format, args);
    va_end(args);
    return result;
}

// The text is built before the lock is taken, so other threads wait only for the printing. Debug
// lines do not reach the listener, and outside development builds nothing is printed.
void LogDebug(const char* format, ...) {
#if VANTORIN_DEVELOPMENT
    va_list args;
    va_start(args, format);
    const std::string text = "DEBUG: " + FormatMessage(format, args) + "\n";
    va_end(args);
    std::lock_guard<std::mutex> lock(ReportMutex());
    std::fputs(text.c_str(), stdout);
#else
    (void)format;
#endif
}

void LogError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    AssertInfo info;
    info.line = 0;
    info.level = AssertWarning;
    info.condition = "LogError";
    info.file = "LogError";
    info.message = FormatMessage(format, args);
    va_end(args);
    info.text = "ERROR: " + info.message + "\n";
    std::lock_guard<std::mutex> lock(ReportMutex());
    std::fputs(info.text.c_str(), stderr);
    if (Listener()) Listener()(info);
}

void BreakIntoDebugger() {
    // Without a debugger to catch it, SIGTRAP ends the process by default, hence the test.
    if (IsDebuggerAttached()) std::raise(SIGTRAP);
}

}  // namespace Vantorin
