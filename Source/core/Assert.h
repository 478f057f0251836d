#pragma once

#include <cstdarg>
#include <functional>
#include <string>

namespace Vantorin {

enum AssertLevel { AssertWarning = 0, AssertError = 1, AssertCrash = 2 };

// Prints the report for a failed check and, above level 0, asks what to do
// (see AssertPolicy). Returns true when the caller should break into a debugger.
bool AssertReport(int line, int level, const char* condition, const char* sourcePath,
                  const char* format = nullptr, ...);
bool AssertReportV(int line, int level, const char* condition, const char* sourcePath,
                   const char* format, va_list args);

// Builds the report text exactly as it is printed.
std::string FormatAssertReport(int line, int level, const char* condition, const char* sourcePath,
                               const char* format, va_list args);

// Prints "DEBUG: " + the formatted text + end of line (development only).
void LogDebug(const char* format, ...);

// Reports a run-time failure caused by outside input (a broken data file, a
// missing asset, a malformed packet) in every configuration: "ERROR: " + the
// text on standard error. Listeners see it as a level-0 report from "LogError".
void LogError(const char* format, ...);

// What a report above level 0 does. Chosen once, from VANTORIN_ASSERT
// ("dialog", "continue", "abort"); without it, the dialog is used only when a
// display is present and the run is not automated (CI unset).
enum class AssertPolicy { Dialog, Continue, Abort };
AssertPolicy GetAssertPolicy();
// The policy a VANTORIN_ASSERT value names; false for any other value.
bool ParseAssertPolicy(const char* value, AssertPolicy& policy);
void SetAssertPolicy(AssertPolicy policy);

// Asks the Abort/Retry/Ignore question of a report under the Dialog policy
// (0 abort, 1 retry, 2 ignore, anything else: no answer). Replaceable so
// tests can stand in for the dialog; empty restores the dialog.
using AssertAsker = std::function<int(const char* title, const char* text)>;
AssertAsker SetAssertAsker(AssertAsker asker);
// The dialog itself: the platform's message box, installed by the entry
// point, since the base layer cannot show one. Without it a report that
// would ask is ignored, as when no box can be shown.
void SetAssertDialog(AssertAsker dialog);

// A report as seen by a listener (tests record reports through it).
struct AssertInfo {
    int line;
    int level;
    std::string condition;
    std::string file;     // name and extension, no directory
    std::string message;  // formatted message, empty without a format
    std::string text;     // the whole printed report
};
using AssertListener = std::function<void(const AssertInfo&)>;
// Installs a listener called for every report (before the policy acts);
// returns the previous one.
AssertListener SetAssertListener(AssertListener listener);

}  // namespace Vantorin

#if VANTORIN_DEVELOPMENT
// Checks a condition that must not hold: when `failCondition` is true the
// report is made. The condition text is the failing condition as written.
#define VANTORIN_ASSERT(level, failCondition, ...)                             \
    do {                                                                       \
        if (failCondition) {                                                   \
            if (::Vantorin::AssertReport(__LINE__, level, #failCondition,      \
                                         __FILE__ __VA_OPT__(, ) __VA_ARGS__)) \
                ::Vantorin::BreakIntoDebugger();                               \
        }                                                                      \
    } while (0)
#define VANTORIN_LOG(...) ::Vantorin::LogDebug(__VA_ARGS__)
// The one way a function gives up on a programming error: when
// `failCondition` holds it is reported as an error and the expression is
// true, so the caller returns (or skips) at once. The condition is evaluated
// once, and the early exit happens in every configuration.
//     if (VANTORIN_FAILED(state == nullptr, "Cannot push a missing state.")) return;
#define VANTORIN_FAILED(failCondition, ...)                                             \
    ((failCondition)                                                                    \
         ? (::Vantorin::AssertReport(__LINE__, ::Vantorin::AssertError, #failCondition, \
                                     __FILE__ __VA_OPT__(, ) __VA_ARGS__)               \
                ? (::Vantorin::BreakIntoDebugger(), true)                               \
                : true)                                                                 \
         : false)
// The report of VANTORIN_FAILED alone, for a condition already known to
// hold, given as its text.
#define VANTORIN_REPORT_FAILURE(conditionText, ...)                                    \
    do {                                                                               \
        if (::Vantorin::AssertReport(__LINE__, ::Vantorin::AssertError, conditionText, \
                                     __FILE__ __VA_OPT__(, ) __VA_ARGS__))             \
            ::Vantorin::BreakIntoDebugger();                                           \
    } while (0)
#else
// The final configuration reports nothing, but a check's condition and
// arguments still compile (never evaluated): a name only a check reads is
// not unused there, and a check cannot rot unseen in one configuration.
#define VANTORIN_FAILED(failCondition, ...) static_cast<bool>(failCondition)
#define VANTORIN_REPORT_FAILURE(conditionText, ...)                                          \
    do {                                                                                     \
        if (false)                                                                           \
            (void)::Vantorin::AssertReport(__LINE__, ::Vantorin::AssertError, conditionText, \
                                           __FILE__ __VA_OPT__(, ) __VA_ARGS__);             \
    } while (0)
#define VANTORIN_ASSERT(level, failCondition, ...)                               \
    do {                                                                         \
        if (false && (failCondition))                                            \
            (void)::Vantorin::AssertReport(__LINE__, level, #failCondition,      \
                                           __FILE__ __VA_OPT__(, ) __VA_ARGS__); \
    } while (0)
#define VANTORIN_LOG(...) \
    do {                  \
    } while (0)
#endif

// Report-and-return in one line: VANTORIN_FAIL_RETURN(cond, "text", ...) in a
// function returning nothing, VANTORIN_FAIL_RETURN_VALUE(cond, value, "text", ...)
// otherwise. Cleanup before returning goes through `if (VANTORIN_FAILED(...))`.
// Where the failure is already known (the default of a switch, the end of a
// search), the condition is `true`; the compiler then sees the return.
#define VANTORIN_FAIL_RETURN(failCondition, ...)                  \
    do {                                                          \
        if (failCondition) {                                      \
            VANTORIN_REPORT_FAILURE(#failCondition, __VA_ARGS__); \
            return;                                               \
        }                                                         \
    } while (0)
#define VANTORIN_FAIL_RETURN_VALUE(failCondition, value, ...)     \
    do {                                                          \
        if (failCondition) {                                      \
            VANTORIN_REPORT_FAILURE(#failCondition, __VA_ARGS__); \
            return value;                                         \
        }                                                         \
    } while (0)

namespace Vantorin {
// Breaks into an attached debugger; does nothing when none is attached.
void BreakIntoDebugger();
}  // namespace Vantorin
