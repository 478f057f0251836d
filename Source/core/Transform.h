#pragma once

#include "core/Component.h"
#include "core/Quaternion.h"
#include "core/Vector3.h"

namespace Vantorin {

class GameObject;

// Where an object is: its position and rotation. Physics writes it and
// rendering reads it; most other components read it too.
//
// Data file: "[Position]" x , y , z and "[Rotation]" x , y , z. The
// rotation's w is neither written nor read: it keeps its value (1 for a new
// transform).
class Transform : public Component {
public:
    static constexpr const char* kTypeName = "Transform";
    void Serialize(Stream& stream) override;
    void Deserialize(Stream& stream) override;
    void Initialize() override {}

    Vector3 position_;
    Quaternion rotation_;
};

// The position of the object's Transform; the origin without the object or
// its Transform.
Vector3 PositionOf(const GameObject* object);

}  // namespace Vantorin
