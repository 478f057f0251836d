#pragma once

#include "core/Core.h"

namespace Vantorin {

// The core loop's entries in the engine's main tweak bar: frame timing in
// "GENERAL" (F3 and F4 step the frame-time multiplier) and the profiler in
// "PROFILER". Registered with the core by the entry point in the development
// configuration; adds nothing while there is no main bar.
class CoreTweakEntries : public CoreTweaks {
public:
    void AddLoopEntries(Core& core) override;
    void AddSystemEntry(System& system) override;
};

}  // namespace Vantorin
