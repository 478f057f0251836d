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

}  // namespace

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

bool ShowYesNo(const char* title, const char* text) {
    if (StandIn()) return StandIn()(title, text);
    if (GetAssertPolicy() != AssertPolicy::Dialog) return false;
    // SDL has no question icon: the information one is the nearest.
    const SDL_MessageBoxButtonData buttons[] = {
        {0, 1, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0,
         "No"},
    };
    SDL_MessageBoxData data = {};
    data.flags = SDL_MESSAGEBOX_INFORMATION;
    data.title = title;
    data.message = text;
    data.numbuttons = 2;
    data.buttons = buttons;
    int pressed = 0;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) return false;
    return pressed == 1;
}

YesNoAsker SetYesNoAsker(YesNoAsker asker) {
    YesNoAsker previous = std::move(StandIn());
    StandIn() = std::move(asker);
    return previous;
}

}  // namespace Vantorin
