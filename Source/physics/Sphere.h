/*
 * A sphere has one radius for all axes; resizing it also counts a shape change, which the physics
 * step watches.
 */
#pragma once

#include "physics/Shape.h"

namespace Vantorin {

class Sphere : public Shape {
public:
    explicit Sphere(float radius) : radius_(radius) {}
    // The radius, whatever the axis.
    float GetSize(int axis) const override { return radius_; }
    void SetSize(int axis, float value) override {
        radius_ = value;
        CountShapeChange();
    }

private:
    float radius_;
};

}  // namespace Vantorin
