/*
 * Forwards the on-screen tweak-bar calls to TweakDraw and returns its bool results as 1 or 0.
 */
#include "platform/TweakScreen.h"

#include "platform/TweakDraw.h"

namespace Vantorin {

int TwInit(TwGraphAPI graphAPI, void* device) {
    return TweakDraw::Initialize(graphAPI) ? 1 : 0;
}

int TwTerminate() {
    TweakDraw::Shutdown();
    TwDeleteAllBars();
    return 1;
}

int TwWindowSize(int width, int height) {
    if (width < 0 || height < 0) return 0;
    TweakDraw::SetWindowSize(width, height);
    return 1;
}

int TwDraw() {
    return TweakDraw::Draw() ? 1 : 0;
}

int TwEventInput(const TwInputEvent& event) {
    // The user interface sees the event first, and its answer goes on to TwHandleEvent.
    return TwHandleEvent(event, TweakDraw::HandleEvent(event));
}

}  // namespace Vantorin
