#pragma once

#include "platform/TweakScreen.h"

namespace Vantorin {

// The tweak bars on screen, drawn with Dear ImGui from the bars' model; used
// by the tweak-bar library only (TwInit, TwDraw, TwEventInput, ...).
class TweakDraw {
public:
    static bool Initialize(TwGraphAPI graphAPI);
    static void Shutdown();
    static void SetWindowSize(int width, int height);
    // One frame of every visible bar; buttons clicked run after the frame.
    static bool Draw();
    // Passes an event on to the user interface; true when it is meant for
    // the bars (the pointer is over a bar or holds one of its controls, or a
    // value is being typed in).
    static bool HandleEvent(const TwInputEvent& event);
};

}  // namespace Vantorin
