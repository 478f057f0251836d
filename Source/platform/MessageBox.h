#pragma once

namespace Vantorin {

enum class MessageBoxChoice { Abort, Retry, Ignore, Failed };

// Shows a modal Abort/Retry/Ignore box (Retry the default). Returns Failed
// when no box could be shown (no display).
MessageBoxChoice ShowAbortRetryIgnore(const char* title, const char* text);

// True when a window system is reachable (a display for SDL).
bool HasDisplay();

// True when a debugger is attached to this process.
bool IsDebuggerAttached();

}  // namespace Vantorin
