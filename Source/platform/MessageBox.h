#pragma once

#include <functional>

namespace Vantorin {

// The answers have the numbers an assertion asker gives (core/Assert.h).
enum class MessageBoxChoice { Abort = 0, Retry = 1, Ignore = 2, Failed = 3 };

// Shows a modal Abort/Retry/Ignore box (Retry the default). Returns Failed
// when no box could be shown (no display).
MessageBoxChoice ShowAbortRetryIgnore(const char* title, const char* text);

// Asks a question in a modal Yes/No box with a question mark (No the
// default); true only for Yes. It follows the assertion dialog's policy
// (GetAssertPolicy): unless that is the dialog (a display, no CI, and
// VANTORIN_ASSERT unset or "dialog"), no box is shown and the answer is No,
// so an automated or headless run never waits. A box that cannot be shown
// answers No as well.
bool ShowYesNo(const char* title, const char* text);

// Stands in for the Yes/No box whatever the policy (tests script their
// answers); empty gives the box back. Returns the previous stand-in.
using YesNoAsker = std::function<bool(const char* title, const char* text)>;
YesNoAsker SetYesNoAsker(YesNoAsker asker);

}  // namespace Vantorin
