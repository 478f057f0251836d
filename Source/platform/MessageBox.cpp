#include "platform/MessageBox.h"

#include <SDL.h>

namespace Vantorin {

MessageBoxChoice ShowAbortRetryIgnore(const char* title, const char* text) {
    const SDL_MessageBoxButtonData buttons[] = {
        {0, 0, "Abort"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Retry"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 2, "Ignore"},
    };
    SDL_MessageBoxData data = {};
    data.flags = SDL_MESSAGEBOX_ERROR;
    data.title = title;
    data.message = text;
    data.numbuttons = 3;
    data.buttons = buttons;
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) return MessageBoxChoice::Failed;
    switch (pressed) {
        case 0:
            return MessageBoxChoice::Abort;
        case 1:
            return MessageBoxChoice::Retry;
        default:
            return MessageBoxChoice::Ignore;
    }
}

}  // namespace Vantorin
