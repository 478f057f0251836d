#pragma once

#include "core/Component.h"
#include "core/Vector3.h"

namespace Vantorin {

class Sprite;

// Background dust: pushes its object behind the play plane and slowly swings
// the hue of its Sprite between 20/255 and 150/255 (a period of about 9.8
// seconds of game time), each dust object with its own phase so that
// neighbours do not change colour in step. It has no data values.
class SpaceDust : public Component {
public:
    static constexpr const char* kTypeName = "SpaceDust";

    // Draws the phase from the shared random sequence.
    SpaceDust();

    void Serialize(Stream&) override {}
    void Deserialize(Stream&) override {}
    // Finds the Sprite and sets the Transform's z to -5; either missing is
    // reported and the dust stays still.
    void Initialize() override;
    void Update() override;
    // The hue at a game time.
    float HueAt(float gameTime) const;

    // Hue, saturation and lightness, each 0..1.
    float hue_ = 0.0f;
    float saturation_ = 1.0f;
    float lightness_ = 50.0f / 255.0f;
    float phase_ = 0.0f;
    Sprite* sprite_ = nullptr;
};

// The standard six-sector conversion; a hue outside [0, 1) gives grey.
Vector3 HslToRgb(float hue, float saturation, float lightness);

}  // namespace Vantorin
