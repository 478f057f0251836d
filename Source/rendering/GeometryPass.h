#pragma once

#include "core/Matrix.h"
#include "core/Vector3.h"
#include "rendering/Bounds.h"

namespace Vantorin {

// The pieces of the geometry pass that need no device.

// "lavaGlow" at a game time (seconds): 0.5 + 2.5 (1 - cos(pi t)) / 2, a pulse
// between 0.5 and 3.0 every 2 seconds.
float LavaGlow(float gameTime);

// The box a model is tested for view with and whose size is its extent:
// the scaled box, except that a flat one (the larger of its maximum's x and
// y, m, more than three times the smaller) spans -m to m in both x and y.
Bounds SquaredBox(const Bounds& scaled);

// What turns a model's normals: the inverse of its scale (an axis of size 0
// left as it is) times its rotation.
Matrix NormalMatrix(const Vector3& size, const Matrix& rotation);

}  // namespace Vantorin
