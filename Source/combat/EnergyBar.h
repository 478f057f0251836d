#pragma once

#include "core/Component.h"

namespace Vantorin {

class Sprite;
class Transform;

// A bar that shows a watched value: the owner's sprite keeps its left edge
// and is cut to the filled share of the width it had at initialization,
// tinted from green (empty) to red (full). The code that owns the value
// binds it (BindValue) and unbinds it before the value goes; an unbound bar
// keeps its sprite as authored.
//
// The filled share is (value - minimum) / (maximum - minimum), held to 0..1.
// At or below the minimum the bar is empty (no width, green). A maximum at
// or below the minimum leaves no range: the bar is then full above the
// minimum and empty otherwise.
//
// Data file: "[Minumum]" float (so spelt in every file), "[Maximum]" float.
class EnergyBar : public Component {
public:
    static constexpr const char* kTypeName = "EnergyBar";

    void Serialize(Stream& stream) override;
    void Deserialize(Stream& stream) override;
    // Finds the owner's Sprite and Transform and takes the sprite's width
    // as the full width.
    void Initialize() override;
    // Rescales and tints the sprite for its next draw.
    void Update() override;

    // Watches `value` from now on; null stops watching.
    void BindValue(const float* value) { source_ = value; }
    const float* GetValueSource() const { return source_; }

    // The filled share of the bar, 0 to 1, for `value` between the bounds.
    static float Fill(float value, float minimum, float maximum);

    float GetFullWidth() const { return fullWidth_; }

    float minimum_ = 0.0f;
    float maximum_ = 100.0f;

private:
    Transform* transform_ = nullptr;
    Sprite* sprite_ = nullptr;
    float fullWidth_ = 0.0f;
    const float* source_ = nullptr;
};

}  // namespace Vantorin
