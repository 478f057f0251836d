#include "flow/DebugHotKeys.h"

#include <cstdint>

#include "core/Events.h"
#include "core/KeyCodes.h"
#include "flow/GameLogic.h"
#include "flow/LevelEditor.h"
#include "input/Controller.h"
#include "input/Input.h"

namespace Vantorin {

namespace {

struct HotKey {
    uint8_t key;
    int control;
    void (*action)();
};

LevelEditor* HotKeyEditor() {
    return GameLogic::Exists() ? &GameLogic::Instance()->GetLevelEditor() : nullptr;
}

const HotKey kHotKeys[] = {
    {KeyCode::Letter('L'), Controller::PadB,
     [] {
         if (LevelEditor* editor = HotKeyEditor()) editor->Toggle();
     }},
    {KeyCode::RightBracket, Controller::PadY,
     [] {
         if (LevelEditor* editor = HotKeyEditor()) editor->SelectNext();
     }},
    {KeyCode::LeftBracket, Controller::Extra4,
     [] {
         if (LevelEditor* editor = HotKeyEditor()) editor->SelectPrevious();
     }},
};

// Counts the registrations: only the events of the latest act, so a second
// registration without the events being cleared in between (a state
// initialized twice) never makes a key act twice. The older events stay
// until the next clearing, idle.
uint64_t& Registration() {
    static uint64_t registration = 0;
    return registration;
}

}  // namespace

void SetupDebugHotKeys() {
    if (!Input::Exists() || !Events::Exists()) return;
    Events* events = Events::Instance();
    const uint64_t registration = ++Registration();
    Controller& debug = Input::Instance()->GetDebugController();
    for (const HotKey& hotKey : kHotKeys) {
        debug.keyBindings_[hotKey.key] = hotKey.control;
        const int control = hotKey.control;
        // The debug controller is looked up at every test: the events may
        // outlive the input system.
        Event::Condition condition = [control, registration] {
            return registration == Registration() && Input::Exists() &&
                   Input::Instance()->GetDebugController().IsTriggered(control, 0.0f);
        };
        events->Create(std::move(condition), hotKey.action, false, false, false);
    }
}

}  // namespace Vantorin
