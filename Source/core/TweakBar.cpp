/*
 * Wraps one library bar and gives each entry added through it the current group, by putting the
 * group's definition in front of the entry's own. For a button the library receives only a static
 * function and the address of a stored callable, which that function copies and runs. The stored
 * callables must therefore outlive the library's entries.
 */
#include "core/TweakBar.h"

#include "core/Assert.h"

namespace Vantorin {

TweakBar::TweakBar(const std::string& name) : bar_(TwNewBar(name.c_str())), name_(name) {}

TweakBar::~TweakBar() {
    // Runs before the members are destroyed, so the library lets go of the callables' addresses
    // while they still exist. If TwNewBar refused the name, the handle is null, matches no bar and
    // nothing is deleted.
    TwDeleteBar(bar_);
    if (mainBar_ == this) mainBar_ = nullptr;
}

void TweakBar::SetGroup(const std::string& groupName) {
    group_ = "group=" + groupName;
}

void TweakBar::AddVar(int access, const char* name, TwType type, void* variable,
                      const std::string& definition) {
    if (access == ReadOnly)
        TwAddVarRO(bar_, name, type, variable, Definition(definition).c_str());
    else if (access == ReadWrite)
        TwAddVarRW(bar_, name, type, variable, Definition(definition).c_str());
}

void TweakBar::AddVarCB(const char* name, TwType type, TwSetVarCallback setCallback,
                        TwGetVarCallback getCallback, void* clientData,
                        const std::string& definition) {
    TwAddVarCB(bar_, name, type, setCallback, getCallback, clientData,
               Definition(definition).c_str());
}

void TweakBar::AddButton(const char* name, ButtonCallback callback, const std::string& definition) {
    buttonCallbacks_.push_back(std::move(callback));
    TwAddButton(bar_, name, &TweakBar::InvokeButton, &buttonCallbacks_.back(),
                Definition(definition).c_str());
}

void TweakBar::AddSeparator(const char* name, const std::string& definition) {
    TwAddSeparator(bar_, name, Definition(definition).c_str());
}

#if VANTORIN_DEVELOPMENT
void TweakBar::CloseGroup() {
    const size_t prefix = std::string("group=").size();
    // True without a group and after SetGroup(""), which leaves just the six characters of the
    // prefix.
    if (group_.size() <= prefix) return;
    const int32_t closed = 0;
    TwSetParam(bar_, group_.substr(prefix).c_str(), "opened", TW_PARAM_INT32, 1, &closed);
}
#endif

void TweakBar::Clear() {
    // Entries first: none may be left pointing at a callable that is gone.
    TwRemoveAllVars(bar_);
    buttonCallbacks_.clear();
}

void TweakBar::InvokeButton(void* clientData) {
    auto* callback = static_cast<ButtonCallback*>(clientData);
    // An empty callable would throw out of the library's input or drawing.
    VANTORIN_FAIL_RETURN(!*callback, "Tweak button without an action.");
    // Run a copy: the action may clear or delete the very bar holding it.
    ButtonCallback action = *callback;
    action();
}

}  // namespace Vantorin
