#pragma once

#include <string>

#include "core/Component.h"
#include "core/Vector2.h"
#include "core/Vector3.h"
#include "core/Vector4.h"

namespace Vantorin {

// Where a TV screen sits: plain data for the gameplay components that show
// one; it does nothing itself.
//
// Data: "[TVName]" name, "[CameraOffset]" x , y, "[TVColor]" r , g , b , a,
// "[TVSize]" s, "[TVRotation]" x , y , z. The name is a free text
// (Stream::WriteText).
class TV : public Component {
public:
    static constexpr const char* kTypeName = "TV";

    void Serialize(Stream& stream) override;
    void Deserialize(Stream& stream) override;
    void Initialize() override {}

    Vector2 cameraOffset_{275.0f, 200.0f};
    Vector3 rotation_;
    Vector4 color_{1.0f, 1.0f, 1.0f, 1.0f};
    float size_ = 0.0f;
    std::string name_;
};

}  // namespace Vantorin
