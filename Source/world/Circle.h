#pragma once

namespace Vantorin {

// A circle in the game plane: centre x, y and radius.
struct Circle {
    float x = 0.0f;
    float y = 0.0f;
    float radius = 0.0f;
};

}  // namespace Vantorin
