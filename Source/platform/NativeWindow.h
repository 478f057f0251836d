#pragma once

#include <SDL.h>

#include "platform/Window.h"

namespace Vantorin {

// The SDL window behind the engine's window, for the platform layers that
// draw into it (the OpenGL context is made on it). Platform code only.
inline SDL_Window* GetNativeWindow(const Window& window) {
    return static_cast<SDL_Window*>(window.GetHandle());
}

}  // namespace Vantorin
