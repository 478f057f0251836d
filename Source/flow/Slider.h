#pragma once

#include <cstdint>

#include "core/Component.h"
#include "core/Vector3.h"

namespace Vantorin {

class Transform;

// Keeps its object (the knob of a settings slider) on a horizontal track of
// maxDistance_ centred on where the knob was at initialization, and snaps a
// released knob to the nearest of intervals_ evenly spaced stops; index_ is
// the stop, 0 at the left end. While the first player holds
// GameControl::Select the knob moves freely inside the track. Only x is
// changed.
//
// A track of fewer than two stops, or of no length, has one stop (index 0)
// at its left end.
//
// Data file: "[MaxDistance]" float, "[Intervals] " int.
class Slider : public Component {
public:
    static constexpr const char* kTypeName = "Slider";

    void Serialize(Stream& stream) override;
    void Deserialize(Stream& stream) override;
    // Fixes the track around the knob's position now.
    void Initialize() override;
    void Update() override;

    Transform* transform_ = nullptr;
    Vector3 leftEnd_;
    Vector3 rightEnd_;
    float maxDistance_ = 0.0f;
    float intervalLength_ = 0.0f;
    int32_t intervals_ = 0;
    int32_t index_ = 0;

private:
    // Whether the first registered player holds the select control.
    static bool IsHeld();
};

}  // namespace Vantorin
