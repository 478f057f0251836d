#include "core/Assert.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "core/Console.h"
#include "core/FilePath.h"
#include "platform/MessageBox.h"

namespace Vantorin {

namespace {

const size_t kMaxMessage = 2047;

// Reports may come from the network thread: one lock keeps a report's text
// whole on the console. Nobody holds it while a dialog waits for an answer.
std::mutex& ReportMutex() {
    static std::mutex mutex;
    return mutex;
}

AssertListener& Listener() {
    static AssertListener listener;
    return listener;
}

std::atomic<int> policyOverride{-1};

AssertAsker& Asker() {
    static AssertAsker asker;
    return asker;
}

MessageBoxChoice Ask(const char* title, const char* text) {
    AssertAsker asker;
    {
        std::lock_guard<std::mutex> lock(ReportMutex());
        asker = Asker();
    }
    if (!asker) return ShowAbortRetryIgnore(title, text);
    switch (asker(title, text)) {
        case 0: return MessageBoxChoice::Abort;
        case 1: return MessageBoxChoice::Retry;
        case 2: return MessageBoxChoice::Ignore;
        default: return MessageBoxChoice::Failed;
    }
}

AssertPolicy PolicyFromEnvironment() {
    const char* value = std::getenv("VANTORIN_ASSERT");
    if (value) {
        if (std::strcmp(value, "dialog") == 0) return AssertPolicy::Dialog;
        if (std::strcmp(value, "abort") == 0) return AssertPolicy::Abort;
        if (std::strcmp(value, "continue") == 0) return AssertPolicy::Continue;
    }
    // An automated run must never wait on a dialog nobody can answer.
    const char* ci = std::getenv("CI");
    if (ci && *ci) return AssertPolicy::Continue;
    return HasDisplay() ? AssertPolicy::Dialog : AssertPolicy::Continue;
}

const char* LevelPrefix(int level) {
    switch (level) {
        case AssertWarning: return "WARNING @ ";
        case AssertError: return "ERROR @ ";
        case AssertCrash: return "CRASHING... DO NOT IGNORE! ";
        default: return "";
    }
}

std::string FormatMessage(const char* format, va_list args) {
    char buffer[kMaxMessage + 1];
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
    static const AssertPolicy policy = PolicyFromEnvironment();
    return policy;
}

void SetAssertPolicy(AssertPolicy policy) { policyOverride = static_cast<int>(policy); }

AssertListener SetAssertListener(AssertListener listener) {
    std::lock_guard<std::mutex> lock(ReportMutex());
    AssertListener previous = std::move(Listener());
    Listener() = std::move(listener);
    return previous;
}

AssertAsker SetAssertAsker(AssertAsker asker) {
    std::lock_guard<std::mutex> lock(ReportMutex());
    AssertAsker previous = std::move(Asker());
    Asker() = std::move(asker);
    return previous;
}

std::string FormatAssertReport(int line, int level, const char* condition,
                               const char* sourcePath, const char* format, va_list args) {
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
        if (Listener()) Listener()(info);
    }
    if (level <= 0) return false;

    switch (GetAssertPolicy()) {
        case AssertPolicy::Continue: return false;
        case AssertPolicy::Abort: std::exit(1);
        case AssertPolicy::Dialog: break;
    }
    switch (Ask("Vantorin Uh-oh...", text.c_str())) {
        case MessageBoxChoice::Abort: std::exit(1);
        case MessageBoxChoice::Retry: return IsDebuggerAttached();
        default: return false;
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
    if (IsDebuggerAttached()) std::raise(SIGTRAP);
}

}  // namespace Vantorin
