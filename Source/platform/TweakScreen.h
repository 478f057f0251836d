#pragma once

#include "core/TweakLibrary.h"

namespace Vantorin {

// The tweak bars on screen: the calls of the tweak-bar library
// (core/TweakLibrary.h) that need the drawing, which shows the bars with
// Dear ImGui. Main thread only.

// TW_OPENGL_CORE draws into the current OpenGL 3.3 core context; TW_NO_RENDERER
// builds the user interface every TwDraw without drawing it (tests).
enum TwGraphAPI { TW_NO_RENDERER = 0, TW_OPENGL_CORE = 1 };

// Starts the drawing; bars may exist before. Returns 1 on success.
int TwInit(TwGraphAPI graphAPI, void* device);
// Stops the drawing and deletes every bar.
int TwTerminate();
// The size of the area drawn into, in pixels; 0, 0 releases the drawing's
// device objects until the next non-zero size.
int TwWindowSize(int width, int height);
// Draws every visible bar (after TwInit); returns 1 when it drew.
int TwDraw();
// Offers an event to the bars; returns 1 when they used it (a key shortcut,
// a click or typing on a bar), in which case the game must not see it.
int TwEventInput(const TwInputEvent& event);

}  // namespace Vantorin
