/*
 * Creates lights, reads and writes their data, and ties their lifetime to the lists in Graphics.
 * Serialize and Deserialize must keep the same order of values, as the data has no labels.
 * Initialize registers the light and the destructor takes it out again.
 */
#include "rendering/Light.h"

#include <algorithm>
#include <cctype>

#include "core/Assert.h"
#include "core/GameObject.h"
#include "core/Stream.h"
#include "core/Transform.h"
#include "rendering/Graphics.h"

namespace Vantorin {

Light::Light() = default;

Light::Light(const Vector3& positionOrDirection, const Vector3& colour, int32_t kind)
    : position_(positionOrDirection), colour_(colour), kind_(kind) {}

Light::~Light() {
    // A light that was never listed needs no removal, and Graphics may already be gone when the
    // last lights are destroyed.
    if (GetList() != nullptr && Graphics::Exists()) Graphics::Instance()->RemoveLight(this);
}

int32_t Light::KindFromName(const std::string& name) {
    std::string upper = name;
    // toupper is undefined for negative values, so each character passes through unsigned char
    // first.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    if (upper == "DIRECTIONAL") return Directional;
    if (upper == "POINT") return Point;
    return Spot;
}

const char* Light::KindName(int32_t kind) {
    switch (kind) {
        case Point:
            return "POINT";
        case Directional:
            return "DIRECTIONAL";
        default:
            return "SPOT";
    }
}

void Light::Serialize(Stream& stream) {
    stream.Write(KindName(kind_)).Write(" ");
    stream.Write(radius_).Write(" ");
    stream.Write(intensity_).Write(" ");
    stream.Write(colour_).Write("\n");
}

void Light::Deserialize(Stream& stream) {
    std::string name;
    stream.Read(name);
    kind_ = KindFromName(name);
    stream.ReadChecked(radius_, "radius", kNotNegative);
    stream.ReadChecked(intensity_, "intensity", kNotNegative);
    stream.ReadChecked(colour_, "colour");
}

void Light::Initialize() {
    // A free light has no owner: transform_ stays null and position_ is used as it was set.
    if (owner_ != nullptr) transform_ = owner_->GetComponent<Transform>();
    if (!Graphics::Exists()) return;
    Graphics::Instance()->AddLight(this);
}

}  // namespace Vantorin
