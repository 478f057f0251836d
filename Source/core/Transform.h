#pragma once

#include "core/Component.h"
#include "core/Quaternion.h"
#include "core/Vector3.h"

namespace Vantorin {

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

}  // namespace Vantorin
