/*
 * Carries a transform's position and rotation through a stream in one fixed order, and looks up an
 * object's position with the origin as fallback.
 */
#include "core/Transform.h"

#include "core/GameObject.h"
#include "core/Stream.h"

namespace Vantorin {

void Transform::Serialize(Stream& stream) {
    stream.Write("[Position]").Write(position_).Write("\n");
    stream.Write("[Rotation]").Write(Vector3(rotation_.x, rotation_.y, rotation_.z)).Write("\n");
}

void Transform::Deserialize(Stream& stream) {
    stream.ReadChecked(position_, "[Position]");
    // Starting from the held values lets a refused read leave the rotation unchanged.
    Vector3 rotation(rotation_.x, rotation_.y, rotation_.z);
    stream.ReadChecked(rotation, "[Rotation]");
    rotation_.x = rotation.x;
    rotation_.y = rotation.y;
    rotation_.z = rotation.z;
}

Vector3 PositionOf(const GameObject* object) {
    const Transform* transform = ComponentOf<Transform>(object);
    return transform != nullptr ? transform->position_ : Vector3();
}

}  // namespace Vantorin
