#pragma once

namespace Vantorin {

// The active camera's z (0 without Graphics or a camera). Decorations and
// building effects show while the camera is nearer than kFarCameraZ.
float ActiveCameraZ();
constexpr float kFarCameraZ = -2000.0f;

}  // namespace Vantorin
