#include "rendering/TV.h"

#include "core/Stream.h"

namespace Vantorin {

void TV::Serialize(Stream& stream) {
    stream.Write("[TVName]");
    stream.WriteText(name_);
    stream.Write("[CameraOffset]").Write(cameraOffset_);
    stream.Write("[TVColor]").Write(color_.x).Write(",").Write(color_.y).Write(",");
    stream.Write(color_.z).Write(",").Write(color_.w);
    stream.Write("[TVSize]").Write(size_);
    stream.Write("[TVRotation]").Write(rotation_);
}

void TV::Deserialize(Stream& stream) {
    stream.ReadText(name_);
    stream.Read(cameraOffset_.x).Read(cameraOffset_.y);
    stream.Read(color_.x).Read(color_.y).Read(color_.z).Read(color_.w);
    stream.Read(size_);
    stream.Read(rotation_);
}

}  // namespace Vantorin
