/*
 * Entering this state broadcasts a quit message, provided the core exists.
 */
#include "flow/MenuState/QuitState.h"

#include "core/Core.h"
#include "core/Message.h"

namespace Vantorin::MenuState {

void QuitState::Enter() {
    if (!Core::Exists()) return;
    Message quit(MessageType::Quit);
    Core::Instance()->Broadcast(&quit);
}

}  // namespace Vantorin::MenuState
