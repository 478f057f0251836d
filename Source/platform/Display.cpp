/*
 * Asks SDL about display 0 without starting SDL's video, so before that start both calls give an
 * empty answer.
 */
#include "platform/Display.h"

#include <SDL.h>

namespace Vantorin {

DisplaySize Display::Desktop() {
    SDL_DisplayMode mode;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return DisplaySize();
    return DisplaySize{mode.w, mode.h};
}

std::vector<DisplaySize> Display::Modes() {
    std::vector<DisplaySize> modes;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return modes;
    // SDL returns a negative count on failure, in which case the loop never runs.
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) == 0 && mode.w > 0 && mode.h > 0)
            modes.push_back({mode.w, mode.h});
    }
    return modes;
}

}  // namespace Vantorin
