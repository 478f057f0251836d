#pragma once

#include "core/Vector3.h"
#include "physics/Shape.h"

namespace Vantorin {

// The points x with normal · x = offset; the body's own position does not move
// it for the collision tests.
class Plane : public Shape {
public:
    Plane(const Vector3& normal, float offset) : normal_(normal), offset_(offset) {}
    // The offset, whatever the axis.
    float GetSize(int axis) const override { return offset_; }
    void SetSize(int axis, float value) override { offset_ = value; }
    const Vector3& GetNormal() const { return normal_; }

private:
    Vector3 normal_;
    float offset_;
};

}  // namespace Vantorin
