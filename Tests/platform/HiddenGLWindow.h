#pragma once

#include <SDL.h>

namespace Vantorin {

// A hidden window for an OpenGL 3.3 core context with a double buffer, as
// the render device asks for; null (SDL_GetError says why) when the video
// subsystem is not up or the driver refuses.
inline SDL_Window* OpenHiddenGLWindow(const char* title, int width, int height) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    return SDL_CreateWindow(title, 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
}

}  // namespace Vantorin
