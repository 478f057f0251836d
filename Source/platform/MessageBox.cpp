#include "platform/MessageBox.h"

#include <SDL.h>

#include <utility>

#include "core/Assert.h"

namespace Vantorin {

namespace {

YesNoAsker& StandIn() {
    static YesNoAsker asker;
    return asker;
}

// Shows a box of `flags` (its icon) with the buttons given; false when SDL
// could not show it. `pressed` is the id of the button chosen.
template <int Count>
bool Show(Uint32 flags, const char* title, const char* text,
          const SDL_MessageBoxButtonData (&buttons)[Count], int& pressed) {
    SDL_MessageBoxData data = {};
    data.flags = flags;
    data.title = title;
    data.message = text;
    data.numbuttons = Count;
    data.buttons = buttons;
    return SDL_ShowMessageBox(&data, &pressed) == 0;
}

}  // namespace

MessageBoxChoice ShowAbortRetryIgnore(const char* title, const char* text) {
    const SDL_MessageBoxButtonData buttons[] = {
        {0, 0, "Abort"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Retry"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 2, "Ignore"},
    };
    int pressed = -1;
    if (!Show(SDL_MESSAGEBOX_ERROR, title, text, buttons, pressed)) return MessageBoxChoice::Failed;
    switch (pressed) {
        case 0:
            return MessageBoxChoice::Abort;
        case 1:
            return MessageBoxChoice::Retry;
        default:
            return MessageBoxChoice::Ignore;
    }
}

bool ShowYesNo(const char* title, const char* text) {
    if (StandIn()) return StandIn()(title, text);
    if (GetAssertPolicy() != AssertPolicy::Dialog) return false;
    // SDL has no question icon: the information one is the nearest.
    const SDL_MessageBoxButtonData buttons[] = {
        {0, 1, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0,
         "No"},
    };
    int pressed = 0;
    if (!Show(SDL_MESSAGEBOX_INFORMATION, title, text, buttons, pressed)) return false;
    return pressed == 1;
}

YesNoAsker SetYesNoAsker(YesNoAsker asker) {
    YesNoAsker previous = std::move(StandIn());
    StandIn() = std::move(asker);
    return previous;
}

}  // namespace Vantorin
