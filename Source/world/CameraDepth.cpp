/*
 * Missing Graphics, camera or Transform each gives 0; Exists is asked first, so Instance is not
 * reached when there is no Graphics.
 */
#include "world/CameraDepth.h"

#include "core/Transform.h"
#include "rendering/Camera.h"
#include "rendering/Graphics.h"

namespace Vantorin {

float ActiveCameraZ() {
    if (!Graphics::Exists()) return 0.0f;
    const Camera* camera = Graphics::Instance()->GetActiveCamera();
    const Transform* transform = camera != nullptr ? camera->GetTransform() : nullptr;
    return transform != nullptr ? transform->position_.z : 0.0f;
}

}  // namespace Vantorin
