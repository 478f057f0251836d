#pragma once

#include <vector>

namespace Vantorin {

struct DisplaySize {
    int width = 0;
    int height = 0;
};

// The screen the window is shown on (the first display), once the window
// system has started the video.
class Display {
public:
    // The desktop's size; 0 x 0 when there is no display.
    static DisplaySize Desktop();
    // The modes the display offers, in the platform's order; the same size
    // may come several times (refresh rates, depths). Modes without a size
    // (headless displays report one) are left out.
    static std::vector<DisplaySize> Modes();
};

}  // namespace Vantorin
