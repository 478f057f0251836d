#pragma once

#include "core/Vector3.h"
#include "physics/Shape.h"

namespace Vantorin {

// A box with full edge lengths along the body's local x, y and z axes.
class Cube : public Shape {
public:
    Cube(float x, float y, float z) : size_(x, y, z) {}
    // The edge along axis 0, 1 or 2; 0 for any other axis.
    float GetSize(int axis) const override;
    // Sets the edge along axis 0, 1 or 2; any other axis is ignored.
    void SetSize(int axis, float value) override;
    const Vector3& GetSizes() const { return size_; }

private:
    Vector3 size_;
};

}  // namespace Vantorin
