#pragma once

#include "core/Vector3.h"
#include "physics/Shape.h"

namespace Vantorin {

// Three points relative to the body's position (the body's rotation is not used).
class Triangle : public Shape {
public:
    Triangle(const Vector3& first, const Vector3& second, const Vector3& third)
        : points_{first, second, third} {}
    // A triangle has no size per axis: both report and change nothing.
    float GetSize(int axis) const override;
    void SetSize(int axis, float value) override;
    const Vector3& GetPoint(int index) const { return points_[index]; }

private:
    Vector3 points_[3];
};

}  // namespace Vantorin
