#pragma once

#include <functional>
#include <list>
#include <string>

#include "core/Memory.h"
#include "core/TweakLibrary.h"

namespace Vantorin {

// One tweak bar with a current group: every entry added goes into that
// group. Keeps the callables behind its buttons alive as long as the bar.
class TweakBar : public MemoryObject {
public:
    using ButtonCallback = std::function<void()>;
    // The access of AddVar.
    enum Access { ReadOnly = 0, ReadWrite = 1 };

    explicit TweakBar(const std::string& name);
    ~TweakBar() override;
    TweakBar(const TweakBar&) = delete;
    TweakBar& operator=(const TweakBar&) = delete;

    // Later entries go into the group until the next call.
    void SetGroup(const std::string& groupName);
    // The current group definition: empty or "group=" + a group name.
    const std::string& GetGroupDefinition() const { return group_; }
    void SetGroupDefinition(const std::string& definition) { group_ = definition; }

    // ReadOnly or ReadWrite; any other access adds nothing.
    void AddVar(int access, const char* name, TwType type, void* variable,
                const std::string& definition);
    void AddVarCB(const char* name, TwType type, TwSetVarCallback setCallback,
                  TwGetVarCallback getCallback, void* clientData, const std::string& definition);
    void AddButton(const char* name, ButtonCallback callback, const std::string& definition);
    void AddSeparator(const char* name, const std::string& definition);
#if VANTORIN_DEVELOPMENT
    // Shows the current group collapsed.
    void CloseGroup();
#endif
    // Forgets the button callables and removes every entry.
    void Clear();

    TwBar* GetBar() const {
        return bar_;
    }
    const std::string& GetName() const {
        return name_;
    }

    // The button callback handed to the library: calls the stored callable
    // that `clientData` points to.
    static void InvokeButton(void* clientData);

    // The engine's main bar (made by the rendering system), or null.
    static TweakBar* GetMainBar() {
        return mainBar_;
    }
    static void SetMainBar(TweakBar* bar) {
        mainBar_ = bar;
    }

private:
    std::string Definition(const std::string& definition) const {
        return group_ + " " + definition;
    }

    TwBar* bar_;
    std::string name_;
    std::string group_;
    // A list, so the addresses handed to the library stay valid as it grows.
    std::list<ButtonCallback> buttonCallbacks_;

    static inline TweakBar* mainBar_ = nullptr;
};

}  // namespace Vantorin
