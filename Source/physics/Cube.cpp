/*
 * Maps axis numbers 0, 1 and 2 to a box's x, y and z edges for reading and writing.
 */
#include "physics/Cube.h"

namespace Vantorin {

float Cube::GetSize(int axis) const {
    switch (axis) {
        case 0:
            return size_.x;
        case 1:
            return size_.y;
        case 2:
            return size_.z;
        default:
            return 0.0f;
    }
}

void Cube::SetSize(int axis, float value) {
    // Runs before the axis is looked at, so an ignored axis or an equal value counts as a change
    // too.
    CountShapeChange();
    switch (axis) {
        case 0:
            size_.x = value;
            break;
        case 1:
            size_.y = value;
            break;
        case 2:
            size_.z = value;
            break;
        default:
            break;
    }
}

}  // namespace Vantorin
