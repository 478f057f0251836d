/*
 * Cycles the hue of a Sprite with game time and writes the resulting colour into it at each
 * update. The hue is worked out from the absolute time plus a random phase, not accumulated, so
 * the frame rate does not affect it. Initialize has to find the Sprite first; until then Update
 * returns at once.
 */
#include "rendering/SpaceDust.h"

#include <cmath>

#include "core/Assert.h"
#include "core/Core.h"
#include "core/GameObject.h"
#include "core/Math.h"
#include "core/Random.h"
#include "core/Transform.h"
#include "rendering/Sprite.h"

namespace Vantorin {

namespace {

constexpr float kLowHue = 20.0f / 255.0f;
constexpr float kHighHue = 150.0f / 255.0f;
// Cycles per second of game time.
constexpr float kHueRate = 26.0f / 255.0f;

}  // namespace

// q is the strongest channel and p the weakest; within a sector a falls from q to p while b rises
// from p to q. For h = 20/255, s = 1, l = 50/255: q = 0.392, p = 0, scaled = 0.47, so sector 0
// gives about (0.392, 0.184, 0).
Vector3 HslToRgb(float h, float s, float l) {
    const Vector3 grey(l, l, l);
    const float q = l <= 0.5f ? l * (1.0f + s) : l + s - l * s;
    if (q <= 0.0f) return grey;
    const float p = 2.0f * l - q;
    const float scaled = h * 6.0f;
    // Outside [0, 1) (or not a number) the sector is none of the six.
    if (!(scaled >= 0.0f && scaled < 6.0f)) return grey;
    const int k = int(scaled);
    const float f = scaled - float(k);
    const float a = q - (q - p) * f;
    const float b = p + (q - p) * f;
    switch (k) {
        case 0:
            return Vector3(q, b, p);
        case 1:
            return Vector3(a, q, p);
        case 2:
            return Vector3(p, q, b);
        case 3:
            return Vector3(p, a, q);
        case 4:
            return Vector3(b, p, q);
        case 5:
            return Vector3(q, p, a);
        default:
            return grey;
    }
}

SpaceDust::SpaceDust() {
    // The phase counts in whole swings, not radians: the hue limits merely serve as its range,
    // about 0.08 to 0.59 of a swing.
    phase_ = kLowHue + float(Random()) / float(kRandomMax) * (kHighHue - kLowHue);
}

void SpaceDust::Initialize() {
    sprite_ = owner_ != nullptr ? owner_->GetComponent<Sprite>() : nullptr;
    Transform* transform = owner_ != nullptr ? owner_->GetComponent<Transform>() : nullptr;
    if (sprite_ == nullptr || transform == nullptr) {
        LogError("SpaceDust in \"%s\" needs a Sprite and a Transform.",
                 owner_ != nullptr ? owner_->GetArchetypeFile().c_str() : "");
    }
    if (transform != nullptr) transform->position_.z = -5.0f;
}

float SpaceDust::HueAt(float gameTime) const {
    // The cosine eases the swing between 0 and 1: a whole number of cycles gives kLowHue, half a
    // cycle more gives kHighHue.
    const float swing = (1.0f - std::cos(kTwoPi * (gameTime * kHueRate + phase_))) / 2.0f;
    return kLowHue + (kHighHue - kLowHue) * swing;
}

void SpaceDust::Update() {
    if (sprite_ == nullptr) return;
    const float time = Core::Exists() ? Core::Instance()->GetGameTime() : 0.0f;
    hue_ = HueAt(time);
    const Vector3 rgb = HslToRgb(hue_, saturation_, lightness_);
    // Only red, green and blue are replaced; the sprite's alpha stays under the control of other
    // code.
    sprite_->color_.x = rgb.x;
    sprite_->color_.y = rgb.y;
    sprite_->color_.z = rgb.z;
}

}  // namespace Vantorin
