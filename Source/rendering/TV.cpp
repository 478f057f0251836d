/*
 * Writes a TV's settings as labelled values and reads them back in the same order, so a field
 * added to one method must go at the same place in the other.
 */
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
    stream.ReadChecked(cameraOffset_, "[CameraOffset]");
    stream.ReadChecked(color_, "[TVColor]");
    // Only the size is held to kNotNegative.
    stream.ReadChecked(size_, "[TVSize]", kNotNegative);
    stream.ReadChecked(rotation_, "[TVRotation]");
}

}  // namespace Vantorin
