/*
 * Broadcasts a quit message through the core on entry, or nothing without a core.
 */
#include "flow/MenuState/Quit.h"

#include "core/Core.h"
#include "core/Message.h"

namespace Vantorin::MenuState {

void Quit::Enter() {
    if (!Core::Exists()) return;
    Message quit(MessageType::Quit);
    Core::Instance()->Broadcast(&quit);
}

}  // namespace Vantorin::MenuState
