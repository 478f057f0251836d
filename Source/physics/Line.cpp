#include "physics/Line.h"

#include "core/Assert.h"

namespace Vantorin {

void Line::SetSize(int, float) {
    VANTORIN_ASSERT(AssertError, true, "Cannot set the length of a line using SetSize()");
}

void Line::Follow(const Vector3& position) {
    // Written as "not equal" so that a NaN coordinate counts as a move.
    if (!(position.x == end_.x && position.y == end_.y && position.z == end_.z)) {
        start_ = end_;
        end_ = position;
        vector_ = end_ - start_;
    }
}

void Line::Aim(const Vector3& vector, float reach) {
    vector_ = vector;
    reach_ = reach;
    end_ = start_ + vector_;
}

void Line::Place(const Vector3& position) {
    start_ = position;
    end_ = position + vector_;
}

}  // namespace Vantorin
