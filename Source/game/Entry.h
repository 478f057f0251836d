#pragma once

#include <functional>

namespace Vantorin {

class Core;

// What a test adds to a run of the program: `systems` is called once every
// engine system is in the core's list and before the first state is pushed,
// and may append systems of its own (they run last in every frame). The game
// itself runs with none.
struct EngineHooks {
    std::function<void(Core&)> systems;
};

// Builds every engine object in its order, runs the main loop and tears
// everything down in reverse. Returns the process exit code.
int RunEngine(int argc, char** argv, const EngineHooks& hooks = {});

}  // namespace Vantorin
