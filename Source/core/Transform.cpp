#include "core/Transform.h"

#include "core/Stream.h"

namespace Vantorin {

void Transform::Serialize(Stream& stream) {
    stream.Write("[Position]").Write(position_).Write("\n");
    stream.Write("[Rotation]").Write(Vector3(rotation_.x, rotation_.y, rotation_.z)).Write("\n");
}

void Transform::Deserialize(Stream& stream) {
    stream.Read(position_);
    stream.Read(rotation_.x).Read(rotation_.y).Read(rotation_.z);
}

}  // namespace Vantorin
