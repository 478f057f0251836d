#pragma once

namespace Vantorin {

// The answers have the numbers an assertion asker gives (core/Assert.h).
enum class MessageBoxChoice { Abort = 0, Retry = 1, Ignore = 2, Failed = 3 };

// Shows a modal Abort/Retry/Ignore box (Retry the default). Returns Failed
// when no box could be shown (no display).
MessageBoxChoice ShowAbortRetryIgnore(const char* title, const char* text);

}  // namespace Vantorin
